/*
 * Turns a RipSauve into the tab-separated record text and back, and keeps that text as a file in
 * the rip's folder. EcrireRipSauve writes the header, the four album fields, the target if there
 * is one, and one line per track. LireRipSauve checks the header, then hands each later line to a
 * Lecteur, which fills the RipSauve; the first problem it reports stops the read. Both directions
 * name states through kEtats and escape fields through Echapper and Desechapper, so a written
 * record reads back as the same values.
 */
#include "app/workflow/SendRecordFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "common/IntegerText.h"
#include "common/TextCodec.h"
#include "common/UniqueFd.h"

namespace qm::workflow {
namespace {

// The file's first line must equal this exactly; any other first line is refused as an unknown
// format or version.
constexpr std::string_view kEnTete = "Quavermill Ripper - envoi du rip - version 1";

struct NomEtat {
  EtatPiste etat;
  std::string_view nom;
};
constexpr std::array<NomEtat, 5> kEtats = {{{EtatPiste::kEnAttente, "en_attente"},
                                            {EtatPiste::kEnvoyee, "envoyee"},
                                            {EtatPiste::kEchec, "echec"},
                                            {EtatPiste::kIllisible, "illisible"},
                                            {EtatPiste::kIncomplete, "incomplete"}}};

// Escapes the UTF-8 bytes one at a time. Every byte of a multi-byte character is 0x80 or above, so
// none can match the four ASCII characters escaped here. A title of a, tab, b is written as a,
// backslash, t, b.
std::string Echapper(std::u16string_view field) {
  std::string out;
  for (const char c : text::EncodeUtf8(field)) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::u16string> Desechapper(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    // A backslash as the field's last character has nothing to escape, so the field is invalid.
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return text::DecodeUtf8(out);
}

// Splits on every tab and keeps empty fields: a, tab, tab, b gives "a", "", "b", and an empty line
// gives one empty field. The result therefore always has a first element.
std::vector<std::string_view> Champs(std::string_view line) {
  std::vector<std::string_view> champs;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
    champs.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  champs.push_back(line.substr(start));
  return champs;
}

// Ends each line with \n, which LireRipSauve requires on every line, the last one included.
std::string Ligne(std::initializer_list<std::string> champs) {
  std::string line;
  for (const std::string& champ : champs) line += (line.empty() ? "" : "\t") + champ;
  return line + "\n";
}

// Reads the lines of a record into `rip`; the first problem found, or empty.
class Lecteur {
 public:
  explicit Lecteur(RipSauve& rip) : rip_(rip) {}

  std::u16string Ligne(std::string_view line) {
    const std::vector<std::string_view> champs = Champs(line);
    const std::string_view cle = champs[0];
    if (cle == "piste") return Piste(champs);
    if (cle == "cible") return Cible(champs);
    // Each of the four album keys takes exactly one value. A key that appears again overwrites its
    // earlier value.
    std::u16string* champ = cle == "artiste" ? &rip_.artiste
                            : cle == "album" ? &rip_.nom_album
                            : cle == "annee" ? &rip_.date_edition
                            : cle == "genre" ? &rip_.genre
                                             : nullptr;
    if (champ == nullptr || champs.size() != 2) return u"ligne inconnue";
    return Texte(champs[1], *champ);
  }

 private:
  static std::u16string Texte(std::string_view champ, std::u16string& valeur) {
    std::optional<std::u16string> texte = Desechapper(champ);
    if (!texte) return u"échappement invalide";
    valeur = std::move(*texte);
    return {};
  }

  std::u16string Piste(const std::vector<std::string_view>& champs) {
    // The six fields are the key, the disc number, the state's name, the file, the title and the
    // failure reason.
    if (champs.size() != 6) return u"piste mal formée";
    PisteSauvee piste;
    const std::optional<int32_t> numero = ParseInt32(champs[1]);
    if (!numero || *numero < 1 || *numero > 99) return u"numéro de piste invalide";
    // In disc order, each track once: at most 99 of them.
    if (!rip_.pistes.empty() && *numero <= rip_.pistes.back().numero_disque) {
      return u"pistes hors de l'ordre du disque";
    }
    piste.numero_disque = *numero;
    const auto etat = std::find_if(kEtats.begin(), kEtats.end(),
                                   [&](const NomEtat& e) { return e.nom == champs[2]; });
    if (etat == kEtats.end()) return u"état de piste inconnu";
    piste.piste.etat = etat->etat;
    // The three text fields are unescaped in turn. The first invalid one ends the line, and the
    // local piste is dropped.
    for (const auto& [champ, valeur] :
         {std::pair{champs[3], &piste.fichier}, std::pair{champs[4], &piste.titre},
          std::pair{champs[5], &piste.piste.raison}}) {
      const std::u16string erreur = Texte(champ, *valeur);
      if (!erreur.empty()) return erreur;
    }
    // The file name must follow from the number: track 7 may only name Track7.mp3.
    if (piste.fichier != u"Track" + text::DecodeUsAscii(std::to_string(*numero)) + u".mp3") {
      return u"nom de fichier inattendu";
    }
    rip_.pistes.push_back(std::move(piste));
    return {};
  }

  std::u16string Cible(const std::vector<std::string_view>& champs) {
    // The five fields are the key, the album id, the track count, the base and the album name. A
    // second target line is refused.
    if (champs.size() != 5 || rip_.cible) return u"cible mal formée";
    CibleEnvoi cible;
    const std::optional<int32_t> nb = ParseInt32(champs[2]);
    const std::optional<int32_t> base = ParseInt32(champs[3]);
    if (!nb || !base) return u"cible mal formée";
    cible.album.nb_piste = *nb;
    cible.base = *base;
    std::u16string erreur = Texte(champs[1], cible.album.id_album);
    if (erreur.empty()) erreur = Texte(champs[4], cible.album.nom_album);
    if (!erreur.empty()) return erreur;
    rip_.cible = std::move(cible);
    return {};
  }

  RipSauve& rip_;
};

std::u16string Raison(int error) { return text::DecodeUtf8(std::strerror(error)); }

// Writes all of `data` to `fd`; the error number, 0 on success.
int EcrireTout(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may store fewer bytes than asked, so the loop resumes after them. A call interrupted
    // by a signal is retried. A return of 0 sets no errno, so it is reported as ENOSPC.
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

std::string EcrireRipSauve(const RipSauve& rip) {
  std::string out = std::string(kEnTete) + "\n";
  out += Ligne({"artiste", Echapper(rip.artiste)});
  out += Ligne({"album", Echapper(rip.nom_album)});
  out += Ligne({"annee", Echapper(rip.date_edition)});
  out += Ligne({"genre", Echapper(rip.genre)});
  if (rip.cible) {
    out += Ligne({"cible", Echapper(rip.cible->album.id_album),
                  std::to_string(rip.cible->album.nb_piste), std::to_string(rip.cible->base),
                  Echapper(rip.cible->album.nom_album)});
  }
  for (const PisteSauvee& piste : rip.pistes) {
    const auto etat = std::find_if(kEtats.begin(), kEtats.end(),
                                   [&](const NomEtat& e) { return e.etat == piste.piste.etat; });
    out += Ligne({"piste", std::to_string(piste.numero_disque), std::string(etat->nom),
                  Echapper(piste.fichier), Echapper(piste.titre), Echapper(piste.piste.raison)});
  }
  return out;
}

std::optional<RipSauve> LireRipSauve(std::string_view texte, std::u16string& erreur) {
  // ChargerRipSauve reads one byte more than this cap, so a longer file reaches here oversized and
  // is refused rather than read cut short.
  if (texte.size() > kSendRecordMaxBytes) {
    erreur = u"fichier trop grand";
    return std::nullopt;
  }
  RipSauve rip;
  Lecteur lecteur(rip);
  bool en_tete = true;
  // Each line must end with \n; text that ends without one is taken as a write cut short.
  while (!texte.empty()) {
    const size_t fin = texte.find('\n');
    if (fin == std::string_view::npos) {
      erreur = u"fichier tronqué";
      return std::nullopt;
    }
    const std::string_view line = texte.substr(0, fin);
    texte.remove_prefix(fin + 1);
    // Only the first line is compared with the header. Each later line goes to the Lecteur, and
    // its first error stops the read.
    if (en_tete && line != kEnTete) erreur = u"format ou version inconnus";
    if (!en_tete) erreur = lecteur.Ligne(line);
    if (!erreur.empty()) return std::nullopt;
    en_tete = false;
  }
  // An empty text and a header with no track line are refused alike.
  if (en_tete || rip.pistes.empty()) {
    erreur = u"aucune piste";
    return std::nullopt;
  }
  return rip;
}

bool EnregistrerRipSauve(const std::filesystem::path& folder, const RipSauve& rip,
                         std::u16string& erreur) {
  const std::filesystem::path final_path = folder / kSendRecordFileName;
  std::filesystem::path nouveau = final_path;
  // The text is written to a sibling ".nouveau" file and flushed with fsync, and only then renamed
  // over the record. The record file therefore holds either the old text or all of the new one.
  nouveau += ".nouveau";
  int error = 0;
  {
    const UniqueFd fd(open(nouveau.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // Once error is set, each later step is skipped; a failed open leaves no descriptor to write
    // to or sync.
    error = !fd ? errno : EcrireTout(fd.get(), EcrireRipSauve(rip));
    if (error == 0 && fsync(fd.get()) != 0) error = errno;
  }
  if (error == 0 && rename(nouveau.c_str(), final_path.c_str()) != 0) error = errno;
  if (error == 0) return true;
  // On any failure the new file is removed, and the first error number becomes the reason.
  unlink(nouveau.c_str());
  erreur = Raison(error);
  return false;
}

void EffacerRipSauve(const std::filesystem::path& folder) {
  // The error_code overload ignores an absent record or a failed removal instead of throwing.
  std::error_code ignored;
  std::filesystem::remove(folder / kSendRecordFileName, ignored);
}

std::optional<RipSauve> ChargerRipSauve(const std::filesystem::path& folder,
                                        std::u16string& erreur) {
  // Cleared first because an absent file returns with erreur empty. LireRipSauve also tests erreur
  // after the header line without setting it there.
  erreur.clear();
  const std::filesystem::path path = folder / kSendRecordFileName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string texte(kSendRecordMaxBytes + 1, '\0');
  in.read(texte.data(), static_cast<std::streamsize>(texte.size()));
  if (in.bad()) {
    erreur = u"lecture impossible";
    return std::nullopt;
  }
  // gcount gives the bytes actually read, which are fewer than the buffer's size when the file
  // ends first.
  texte.resize(static_cast<size_t>(in.gcount()));
  return LireRipSauve(texte, erreur);
}

}  // namespace qm::workflow
