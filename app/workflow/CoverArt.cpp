/*
 * Works out the cover picture apart from any widget. It finds a dropped file's format from its
 * extension, builds the image search address and text, and gets the picture's bytes from a file or
 * a web address. Both byte sources are capped at kMaxCoverBytes and report failures as
 * runtime_error texts for the operator.
 */
#include "app/workflow/CoverArt.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "app/catalogue/Transport.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 9> kFormats = {{
    {"bmp", "bmp"}, {"ico", "ico"}, {"wmf", "wmf"}, {"emf", "emf"}, {"tif", "tiff"},
    {"tiff", "tiff"}, {"jpg", "jpeg"}, {"jpeg", "jpeg"}, {"png", "png"},
}};

// The message is the operator text in UTF-8, followed by the path or address it is about.
std::runtime_error OperatorError(const std::u16string& what, const std::string& subject) {
  return std::runtime_error(text::EncodeUtf8(what) + subject);
}

bool IsWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

std::string FormatSelonExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  if (extension.empty()) return {};
  // Drops the leading dot. For example, "Cover.JPG" gives "JPG", then "jpg", then "jpeg".
  extension.erase(0, 1);
  // Only ASCII capitals are lowered; every other byte is compared unchanged.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  for (const auto& [suffix, format] : kFormats) {
    if (extension == suffix) return format;
  }
  return {};
}

std::u16string TexteRechercheAlbum(const cddb::Album& album) {
  std::u16string text = album.artiste + u" - " + album.nom_album;
  // The spaces around the removed character remain: "A & B - Live" becomes "A  B - Live".
  std::erase(text, u'&');
  return text;
}

std::string AdresseRechercheImage(const std::filesystem::path& config_ini) {
  return IniFile::Load(config_ini).ReadString("Param", "url_recherche_image", kDefaultImageSearch);
}

std::string LireFichierImage(const std::filesystem::path& file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw OperatorError(u"Impossible de lire le fichier ", file.string());
  // The size is checked before reading, so an oversized file is never loaded into memory.
  if (size > kMaxCoverBytes) throw OperatorError(u"Image trop volumineuse : ", file.string());
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw OperatorError(u"Impossible de lire le fichier ", file.string());
  }
  return bytes;
}

std::string TelechargerImage(const std::string& url, const std::filesystem::path& config_ini,
                             const catalogue::CancelSignal& cancel) {
  if (!IsWebAddress(url)) throw OperatorError(u"Image non récupérable : ", url);
  const catalogue::HttpReply reply = catalogue::GetOnce(url, config_ini, kMaxCoverBytes, cancel);
  // A cancelled request is rethrown as RequestCancelled rather than as an operator error, so the
  // caller can tell a stop from a failure.
  if (reply.outcome == catalogue::HttpOutcome::kCancelled) throw catalogue::RequestCancelled();
  // An unanswered request, or any status other than 200, gives the operator error naming the
  // address.
  if (reply.outcome != catalogue::HttpOutcome::kAnswered || reply.status != 200) {
    throw OperatorError(u"Image non récupérable : ", url);
  }
  return reply.body;
}

}  // namespace qm::workflow
