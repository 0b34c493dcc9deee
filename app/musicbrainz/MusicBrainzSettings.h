// The settings of the sources asked after CDDB, section "Param" of config.ini, read
// afresh at every scan.
#pragma once

#include <filesystem>
#include <string>

namespace qm::musicbrainz {

struct MusicBrainzSettings {
  std::string service;    // "serveur_musicbrainz_ws": base of the MusicBrainz web service
  std::string pochettes;  // "serveur_pochettes": base of the Cover Art Archive
  bool utiliser_musicbrainz = true;  // "utiliser_musicbrainz": 0 turns the service off
  bool utiliser_cdtext = true;       // "utiliser_cdtext": 0 turns the disc's CD-Text off
};

MusicBrainzSettings LireReglagesMusicBrainz(const std::filesystem::path& config_ini);

}  // namespace qm::musicbrainz
