/*
 * Reads the four settings from section "Param" of the given ini file. An absent key falls back to
 * the public MusicBrainz service, the Cover Art Archive, or 1, and any nonzero integer turns its
 * source on.
 */
#include "app/musicbrainz/MusicBrainzSettings.h"

#include "common/IniFile.h"

namespace qm::musicbrainz {

MusicBrainzSettings LireReglagesMusicBrainz(const std::filesystem::path& config_ini) {
  const IniFile ini = IniFile::Load(config_ini);
  return {ini.ReadString("Param", "serveur_musicbrainz_ws", "https://musicbrainz.org"),
          ini.ReadString("Param", "serveur_pochettes", "https://coverartarchive.org"),
          ini.ReadInteger("Param", "utiliser_musicbrainz", 1) != 0,
          ini.ReadInteger("Param", "utiliser_cdtext", 1) != 0};
}

}  // namespace qm::musicbrainz
