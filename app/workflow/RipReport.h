// The record of a rip that a careful ripper keeps: when, with which program, from which
// drive at which read offset; the disc's table of contents with its CDDB, MusicBrainz and
// AccurateRip identifiers and where its details came from; per track its file, length,
// CRC32, peak level, AccurateRip checksums and verdict, second read, damaged and retried
// sectors, and what became of it on its way to the catalogue; the encoder's command line.
// It is written to Temp/rapport_rip.txt (which the next rip replaces) and copied, under
// the rip's date, into the folder rapports/ beside config.ini, which nothing empties.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/WindowPorts.h"
#include "app/workflow/SecondRead.h"
#include "app/workflow/SendRecord.h"
#include "platform/AccurateRip.h"

namespace qm::workflow {

inline constexpr char16_t kReportFileName[] = u"rapport_rip.txt";
inline constexpr char kReportsFolder[] = "rapports";

// One track of the disc's table of contents.
struct PisteDeLaTable {
  int numero = 0;         // from 1
  uint32_t debut = 0;     // logical sector (the disc's sector 0 is CDDB frame 150)
  uint32_t secteurs = 0;  // its length
  bool audio = true;
};

// One ripped track.
struct PisteDuRapport {
  int numero = 0;  // its row, from 1
  std::u16string fichier;
  uint32_t secteurs = 0;
  std::optional<platform::TrackChecksums> sommes;
  std::u16string verdict;
  DeuxiemeLecture deuxieme_lecture = DeuxiemeLecture::kAucune;
  std::vector<std::u16string> degats;  // damaged ranges, sectors read after retries
  std::u16string envoi;                // empty before the first send
};

struct RapportRip {
  std::string date;  // "2026-12-13 10:42:05", the rip's end
  std::string version;
  std::string lecteur;         // vendor and model
  std::string chemin_lecteur;  // device or image
  bool lecteur_physique = false;
  int32_t decalage_lecture = 0;
  std::string cddb;         // the CDDB query arguments: id, count, offsets, seconds
  std::string musicbrainz;  // the MusicBrainz disc id
  platform::AccurateRipDiscId accuraterip;
  std::vector<PisteDeLaTable> table;
  std::u16string source;           // where the album's details came from
  std::u16string album;            // "artist / album"
  std::u16string encodeur;         // the encoder's command line
  std::u16string album_catalogue;  // the catalogue album of the send, once one ran
  std::vector<PisteDuRapport> pistes;
};

// "2026-12-13 10:42:05", local time, now.
std::string DateDuRapport();

// The table of contents of the disc in `drive` (empty without a readable disc).
std::vector<PisteDeLaTable> TableDuDisque(uint32_t drive);

// "98,7 %": the peak as a share of full scale, one decimal.
std::u16string NiveauCrete(uint32_t peak);

// The record as text (UTF-8).
std::string TexteRapport(const RapportRip& rapport);

// rapports/rapport_rip_2026-12-13_10-42-05.txt under `dossier_config`, for the rip of `date`.
std::filesystem::path CopieDatee(const std::filesystem::path& dossier_config,
                                 const std::string& date);

// What the sends of the rip made of each track, from its record (nothing before the first).
void NoterEnvoi(RapportRip& rapport, const EnvoiDuRip& envoi);

// The record with what `envoi` says of the tracks, written to
// `chem_temporaire`/rapport_rip.txt and to its dated copy under `dossier_config`; a file
// that cannot be written is said in the log, never fatal.
void EcrireRapportRip(RapportRip& rapport, const EnvoiDuRip& envoi,
                      const std::filesystem::path& chem_temporaire,
                      const std::filesystem::path& dossier_config, catalogue::Journal& log);

}  // namespace qm::workflow
