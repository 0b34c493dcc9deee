/*
 * Builds the rip report's text from a RapportRip and writes it twice: to the temp folder and to a
 * dated copy under the config folder. The text has three parts: a header, the table of contents,
 * and two or more lines per ripped track. TableDuDisque fills the table from BASS's CDDB query
 * string and track lengths. EcrireRapportRip runs NoterEnvoi before formatting so that each
 * track's send outcome appears in its lines. A file that fails to write is only logged.
 */
#include "app/workflow/RipReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/workflow/LocalTime.h"
#include "common/TextCodec.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

constexpr uint32_t kFramesPerSecond = 75;
constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kLeadIn = 150;  // CDDB frames before the disc's sector 0
constexpr int kMaxTracks = 99;

std::string Hex(uint32_t value) {
  char text[9];
  // Eight zero-padded lowercase hex digits; the ninth byte holds the terminator.
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::string Utf8(const std::u16string& text) { return text::EncodeUtf8(text); }

// "03:25.40": minutes, seconds and CD frames.
std::string Duree(uint32_t sectors) {
  // Example: 15340 sectors give 204 seconds and 40 frames, shown "03:24.40".
  const uint32_t seconds = sectors / kFramesPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u.%02u", seconds / 60, seconds % 60,
                sectors % kFramesPerSecond);
  return text;
}

std::string Decalage(const RapportRip& r) {
  // For a disc image the offset is not applied; a positive offset gets an explicit "+", and zero
  // prints as "0".
  if (!r.lecteur_physique) return "non appliqué (image de disque)";
  return (r.decalage_lecture > 0 ? "+" : "") + std::to_string(r.decalage_lecture) +
         " échantillon(s)";
}

std::string Entete(const RapportRip& r) {
  std::string text = "Rapport de rip\n";
  text += "Date : " + r.date + "\n";
  text += "Programme : Quavermill Ripper " + r.version + "\n";
  text += "Lecteur : " + (r.lecteur.empty() ? std::string("inconnu") : r.lecteur) +
          (r.chemin_lecteur.empty() ? std::string() : " (" + r.chemin_lecteur + ")") + "\n";
  text += "Décalage de lecture : " + Decalage(r) + "\n";
  text += "Album : " + Utf8(r.album) + "\n";
  text += "Identification : " + (r.source.empty() ? std::string("aucune source") : Utf8(r.source)) +
          "\n";
  // The CDDB id is the query's first word; with no space the whole string is used.
  const std::string cddb_id = r.cddb.substr(0, r.cddb.find(' '));
  text += "Identifiants : CDDB " + (cddb_id.empty() ? std::string("inconnu") : cddb_id) +
          " - MusicBrainz " + (r.musicbrainz.empty() ? std::string("inconnu") : r.musicbrainz) +
          " - AccurateRip " + Hex(r.accuraterip.id1) + "-" + Hex(r.accuraterip.id2) + "-" +
          Hex(r.accuraterip.cddb) + "\n";
  text += "Encodeur : " + Utf8(r.encodeur) + "\n";
  if (!r.album_catalogue.empty()) text += "Album du catalogue : " + Utf8(r.album_catalogue) + "\n";
  return text;
}

std::string Table(const RapportRip& r) {
  std::string text = "Table des matières : " + std::to_string(r.table.size()) + " piste(s)\n";
  for (const PisteDeLaTable& piste : r.table) {
    // The last sector is inclusive, and a zero length counts as one sector so it never falls
    // before debut: debut 0 and 1000 sectors give "0 à 999".
    const uint32_t last = piste.debut + std::max(piste.secteurs, 1u) - 1;
    text += "  Piste " + std::to_string(piste.numero) + " : secteurs " +
            std::to_string(piste.debut) + " à " + std::to_string(last) + " (" +
            Duree(piste.secteurs) + "), " + (piste.audio ? "audio" : "données") + "\n";
  }
  text += "  Requête CDDB : " + r.cddb + "\n";
  return text;
}

std::string LignesPiste(const PisteDuRapport& piste) {
  std::error_code error;
  const std::string file = Utf8(piste.fichier);
  // The size is read when the report is written; an error from file_size is reported as "absent"
  // rather than thrown.
  const auto size = std::filesystem::file_size(file, error);
  std::string text = "Piste " + std::to_string(piste.numero) + " : " + file + " (" +
                     (error ? std::string("absent") : std::to_string(size) + " octets") + ")";
  const auto& sums = piste.sommes;
  // Without checksums both this line and the next say "non calculé".
  text += sums ? " - AccurateRip v1 " + Hex(sums->v1) + " v2 " + Hex(sums->v2)
               : std::string(" - AccurateRip non calculé");
  text += " - " + Utf8(piste.verdict) + "\n";
  text += "  Durée " + Duree(piste.secteurs) + " - CRC32 " +
          (sums ? Hex(sums->crc32) + " - crête " + Utf8(NiveauCrete(sums->peak))
                : std::string("non calculé")) +
          "\n";
  const std::u16string second = TexteDeuxiemeLecture(piste.deuxieme_lecture);
  // An empty text from TexteDeuxiemeLecture means there was no second read.
  text += "  Deuxième lecture : " + (second.empty() ? std::string("aucune") : Utf8(second)) + "\n";
  for (const std::u16string& line : piste.degats) text += "  " + Utf8(line) + "\n";
  if (!piste.envoi.empty()) text += "  Envoi : " + Utf8(piste.envoi) + "\n";
  return text;
}

// Writes `text` whole or says why not.
void Ecrire(const std::filesystem::path& file, const std::string& text, catalogue::Journal& log) {
  // trunc replaces any earlier report; the stream is closed before the check so a failed final
  // flush also counts as a failure.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    log.ajouter_log(u"Le rapport du rip n'a pas pu être écrit : " +
                    text::DecodeUtf8(file.string()));
  }
}

}  // namespace

std::string DateDuRapport() { return MaintenantLocal("%Y-%m-%d %H:%M:%S"); }

std::vector<PisteDeLaTable> TableDuDisque(uint32_t drive) {
  // The query reads as id, track count, one frame offset per track, then the disc's seconds; only
  // the first three parts are parsed.
  const char* query = BASS_CD_GetID(drive, BASS_CDID_CDDB);
  if (query == nullptr) return {};
  std::istringstream words(query);
  std::string id;
  int count = 0;
  // The count must be from 1 to 99; any unreadable field gives an empty table, never a partial
  // one.
  if (!(words >> id >> count) || count <= 0 || count > kMaxTracks) return {};
  const std::vector<uint32_t> audio = platform::PistesAudio(drive);
  std::vector<PisteDeLaTable> table;
  for (int n = 1; n <= count; ++n) {
    uint32_t frame = 0;
    // Offsets below the lead-in are rejected before the subtraction could wrap; frame 150 becomes
    // sector 0.
    if (!(words >> frame) || frame < kLeadIn) return {};
    // BASS numbers tracks from 0; its -1 failure value becomes a length of 0 sectors.
    const DWORD bytes = BASS_CD_GetTrackLength(drive, static_cast<DWORD>(n - 1));
    const auto index = static_cast<uint32_t>(n - 1);
    // A track is audio when its 0-based index appears in PistesAudio's list.
    table.push_back({n, frame - kLeadIn, bytes == DWORD(-1) ? 0 : bytes / kSectorBytes,
                     std::find(audio.begin(), audio.end(), index) != audio.end()});
  }
  return table;
}

std::u16string NiveauCrete(uint32_t peak) {
  char figures[32];
  // The peak is capped at 32768, which counts as full scale: 16384 gives "50,0 %".
  std::snprintf(figures, sizeof figures, "%.1f", std::min(peak, 32768u) * 100.0 / 32768.0);
  std::string text = figures;
  std::replace(text.begin(), text.end(), '.', ',');
  return text::DecodeUsAscii(text) + u" %";
}

std::string TexteRapport(const RapportRip& rapport) {
  std::string text = Entete(rapport) + Table(rapport) +
                     "Pistes ripées : " + std::to_string(rapport.pistes.size()) + "\n";
  for (const PisteDuRapport& piste : rapport.pistes) text += LignesPiste(piste);
  return text;
}

std::filesystem::path CopieDatee(const std::filesystem::path& dossier_config,
                                 const std::string& date) {
  std::string stamp = date;
  // Spaces become underscores and colons become dashes, so the date can be used in a file name.
  std::replace(stamp.begin(), stamp.end(), ' ', '_');
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  return dossier_config / kReportsFolder / ("rapport_rip_" + stamp + ".txt");
}

void NoterEnvoi(RapportRip& rapport, const EnvoiDuRip& envoi) {
  // With no send target the report is left as it was.
  if (!envoi.Cible()) return;
  rapport.album_catalogue = envoi.Cible()->album.nom_album;
  for (PisteDuRapport& piste : rapport.pistes) {
    // Only tracks numbered within the send's track count get a send text; the others keep theirs.
    if (piste.numero >= 1 && static_cast<size_t>(piste.numero) <= envoi.Pistes()) {
      piste.envoi = TexteEtat(envoi.Piste(piste.numero));
    }
  }
}

void EcrireRapportRip(RapportRip& rapport, const EnvoiDuRip& envoi,
                      const std::filesystem::path& chem_temporaire,
                      const std::filesystem::path& dossier_config, catalogue::Journal& log) {
  // The send outcomes must be noted before the text is built, or the tracks' "Envoi" lines would
  // be missing.
  NoterEnvoi(rapport, envoi);
  const std::string text = TexteRapport(rapport);
  Ecrire(chem_temporaire / text::EncodeUtf8(kReportFileName), text, log);
  const std::filesystem::path copy = CopieDatee(dossier_config, rapport.date);
  std::error_code ignored;
  // A failure here is ignored; if the folder is still missing, Ecrire's own check logs it.
  std::filesystem::create_directories(copy.parent_path(), ignored);
  Ecrire(copy, text, log);
}

}  // namespace qm::workflow
