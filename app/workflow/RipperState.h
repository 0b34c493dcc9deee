// What the main window keeps between its handlers: the album being processed, the
// catalogue albums of the last search, the drives, the folders, the activity under
// way, and what became of each track of the current rip on its way to the catalogue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/AlbumQM.h"
#include "app/cddb/Album.h"
#include "app/workflow/Activity.h"
#include "app/workflow/ReadDamageReport.h"
#include "app/workflow/RipReport.h"
#include "app/workflow/SendRecord.h"
#include "engine/DiscGrab.h"
#include "tags/ID3v1Tag.h"
#include "tags/ID3v2Tag.h"

namespace qm::workflow {

struct RipperState {
  std::filesystem::path dossier_programme;  // Temp, marker file, update program
  std::filesystem::path dossier_config;     // config.ini
  std::string num_version_actuel;           // the executable's file version
  cddb::Album album_en_cours;
  std::string var_url_serveur;              // adresse_serveur_qm of config.ini
  std::vector<std::string> list_drive_lettre;  // device or image path of each drive
  std::filesystem::path chem_temporaire;    // dossier_programme / "Temp"
  catalogue::TabAlbumQM tableau_album;      // entry i is item i of the album combo box

  bool bool_stop = false;                 // the last rip was stopped by the operator
  bool bool_scan_en_cours = false;        // a rip runs
  bool bool_stopper_envoi_piste = false;  // the operator asked the send to stop
  bool bool_envoi_en_cours = false;       // a send runs
  bool jaquette_deposee = false;  // the operator dropped a cover picture for this disc

  // The one activity under way (see ActivityGuard.h); the flags above only carry the
  // stop buttons' requests, they are cleared before the interrupted handler ends.
  Activite activite = Activite::kAucune;
  // Counts the scans and rips: an answer that belongs to an earlier one is dropped.
  uint64_t numero_rip = 0;
  EnvoiDuRip envoi;  // the tracks of the current rip and what became of them

  TDiscGrabHandle handle_ripper = nullptr;  // the ripper object of the running rip
  std::vector<PisteEndommagee> pistes_endommagees;  // tracks of the last rip read with damage
  std::optional<RapportRip> rapport_rip;            // the record of the current rip, once written

  // The two tag objects that the send reuses for every track.
  tags::TID3v1Tag tag_id3v1;
  tags::TID3v2Tag tag_id3v2;

  std::filesystem::path ConfigIni() const { return dossier_config / "config.ini"; }
};

}  // namespace qm::workflow
