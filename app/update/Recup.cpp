/*
 * Decides whether the update server offers a newer version. verifier_mise_a_jour gives false when
 * no update program is present; otherwise it builds the archive URL and hands it to TRecup. The
 * archive is fetched once with no cancel, saved, extracted flat into the temporary folder and
 * deleted. The first line of the extracted list file is then compared with the running version. A
 * malformed version throws VersionError out of the whole check.
 */
#include "app/update/Recup.h"

#include <fstream>
#include <vector>

#include "app/catalogue/HttpClient.h"
#include "app/update/ZipExtraction.h"
#include "common/IntegerText.h"
#include "common/TextCodec.h"
#include "common/TextRules.h"

namespace qm::update {
namespace {

// 256 << 20 is 268435456 bytes, the cap on the archive reply.
constexpr size_t kMaxArchiveBytes = size_t{256} << 20;
constexpr size_t kMaxVersionLineBytes = 4096;

// Replaces every `placeholder` (in any letter case) of `s` with `value`.
std::string ReplaceIgnoringCase(const std::string& s, const std::string& placeholder,
                                const std::string& value) {
  const std::string upper = AsciiUpper(s);
  std::string out;
  size_t from = 0;
  for (size_t at; (at = upper.find(placeholder, from)) != std::string::npos;) {
    out += s.substr(from, at - from) + value;
    from = at + placeholder.size();
  }
  return out + s.substr(from);
}

// Empty parts are kept: "1..2" gives {"1", "", "2"} and "" gives one empty part.
std::vector<std::string> SplitAtDots(const std::string& version) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t dot; (dot = version.find('.', from)) != std::string::npos; from = dot + 1) {
    parts.push_back(version.substr(from, dot - from));
  }
  parts.push_back(version.substr(from));
  return parts;
}

int32_t ComponentValue(const std::vector<std::string>& parts, size_t i) {
  if (i >= parts.size()) {
    throw VersionError("Index de liste hors limites (" + std::to_string(i) + ")");
  }
  const std::optional<int32_t> value = ParseInt32(parts[i]);
  // Versions are 8-bit text; the message is UTF-8 like every text shown.
  if (!value)
    throw VersionError(NotAnIntegerMessage(text::EncodeUtf8(text::DecodeWindows1252(parts[i]))));
  return *value;
}

bool SaveFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

bool TRecup::RecupNewVersionOrNot(const std::string& chemin, const std::string& nomcode,
                                  const std::string& adresse_serveur, const std::string& numversion,
                                  const std::string& proxyd, const std::string& portd,
                                  const std::string& proxylogd, const std::string& proxypassd,
                                  bool proxyenable) {
  nom_code_application = nomcode;
  numero_de_version_de_lappli = numversion;
  if (proxyenable) {
    proxydonne = proxyd;
    portdonne = portd;
    proxylogdonne = proxylogd;
    proxypassdonne = proxypassd;
  }
  // The download's code is not checked: RecupInfo reads whatever list file the folder holds.
  Download_fichier_vers_temp(chemin + nomcode + "action.zip", adresse_serveur);
  return RecupInfo();
}

int32_t TRecup::Download_fichier_vers_temp(const std::string& chemin,
                                           const std::string& adresse_serveur) {
  const std::string nom = renvoi_fichier(chemin);
  // Without a folder the archive would land in the working folder: nothing is fetched.
  if (renvoi_dossier_temp().empty()) return 0;
  const std::string local = renvoi_dossier_temp() + nom;
  std::error_code ignored;
  // A leftover archive of that name is removed first, so an old archive is never extracted after a
  // failed download.
  if (!nom.empty()) std::filesystem::remove(local, ignored);

  // A URL that names its scheme (http, https) keeps it; one without gets "http://".
  std::string url = chemin.find("://") == std::string::npos ? "http://" + chemin : chemin;
  url = ReplaceIgnoringCase(url, "<ADRESSE_SERVEUR>", adresse_serveur);
  catalogue::HttpRequest request;
  request.url = url;
  request.max_reply_bytes = kMaxArchiveBytes;
  if (!proxydonne.empty()) {
    request.proxy.emplace();
    request.proxy->host = proxydonne;
    request.proxy->port = portdonne;
  }
  const catalogue::CancelSignal never;
  const catalogue::HttpReply reply = catalogue::PerformRequest(request, never);
  // No answer, or no file name, returns 0 just as success does; only a failed save or extraction
  // gives 1, and a failed save skips extraction.
  if (reply.outcome != catalogue::HttpOutcome::kAnswered || nom.empty()) return 0;
  const int32_t result = !SaveFile(local, reply.body) || Dezippe(nom) != 0 ? 1 : 0;
  std::filesystem::remove(local, ignored);
  return result;
}

int32_t TRecup::Dezippe(const std::string& fichier) {
  if (renvoi_dossier_temp().empty()) return 1;
  try {
    ExtractFlat(renvoi_dossier_temp() + fichier, renvoi_dossier_temp());
    return 0;
  } catch (const std::exception&) {
    return 1;
  }
}

bool TRecup::RecupInfo() {
  if (renvoi_dossier_temp().empty()) return false;
  const std::string list = renvoi_dossier_temp() + nom_code_application + "action.lst";
  // A folder of that name opens as a stream that reads nothing: it is no list file.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(list, ignored)) return false;
  std::ifstream in(list, std::ios::binary);
  if (!in) return false;
  // At most 4096 bytes are read and cut at the first CR or LF, so CRLF and LF files give the same
  // line.
  std::string line(kMaxVersionLineBytes, '\0');
  in.read(line.data(), static_cast<std::streamsize>(line.size()));
  line.resize(static_cast<size_t>(in.gcount()));
  line = line.substr(0, line.find_first_of("\r\n"));
  return compare_version(line, numero_de_version_de_lappli) == 0;
}

int32_t TRecup::compare_version(const std::string& v1, const std::string& v2) {
  const std::vector<std::string> a = SplitAtDots(v1);
  const std::vector<std::string> b = SplitAtDots(v2);
  size_t i = 0;
  // The offered component is read before the running one, so that the error shown
  // names the offered one when both are wrong.
  for (;;) {
    const int32_t offered = ComponentValue(a, i);
    if (offered != ComponentValue(b, i)) break;
    ++i;
    if (i + 1 >= a.size()) break;
  }
  // Taken only when a single offered component equalled the running one: "5" against "5" leaves i
  // at 1 and gives 1.
  if (i + 1 > a.size()) return 1;
  const int32_t offered = ComponentValue(a, i);
  return offered > ComponentValue(b, i) ? 0 : 1;
}

// "h/up_qm/ripper/ripperaction.zip" gives "ripperaction.zip"; with no slash the result is "", and
// the download then saves nothing.
std::string TRecup::renvoi_fichier(const std::string& s) {
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? "" : s.substr(slash + 1);
}

std::string TRecup::renvoi_dossier_temp() const {
  std::string folder = dossier_temp_.string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string SansSchema(const std::string& adresse) {
  const size_t scheme_end = adresse.find("://");
  return scheme_end == std::string::npos ? adresse : adresse.substr(scheme_end + 3);
}

std::string AdresseMiseAJour(const std::string& adresse) {
  const std::string base = adresse.find("://") == std::string::npos ? "http://" + adresse : adresse;
  return base + "/up_qm/ripper/";
}

bool verifier_mise_a_jour(const std::string& version, const std::string& adresse,
                          const std::string& dossier, const std::filesystem::path& dossier_temp) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(dossier + kUpdaterName, ignored)) return false;
  // A failed creation is ignored; no list file can then exist and the check gives false.
  std::filesystem::create_directories(dossier_temp, ignored);
  TRecup recup(dossier_temp);
  return recup.RecupNewVersionOrNot(AdresseMiseAJour(adresse), code_application,
                                    SansSchema(adresse), version, "", "", "", "", false);
}

}  // namespace qm::update
