/*
 * Reads the CDDB settings from section [Param] of config.ini, each key with its default, and tells
 * whether the gateway key is empty; nothing is cached, so every call reloads the file.
 */
#include "app/cddb/CddbSettings.h"

#include "common/IniFile.h"

namespace qm::cddb {

CddbSettings LireReglagesCddb(const std::filesystem::path& config_ini) {
  const IniFile ini = IniFile::Load(config_ini);
  return {ini.ReadString("Param", "serveur_freedb", "http://gnudb.gnudb.org"),
          ini.ReadString("Param", "serveur_musicbrainz", ""),
          ini.ReadString("Param", "utilisateur_cddb", "")};
}

bool IgnorerTestPasserelle(const std::filesystem::path& config_ini) {
  return LireReglagesCddb(config_ini).musicbrainz.empty();
}

}  // namespace qm::cddb
