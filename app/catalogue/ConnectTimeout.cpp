/*
 * Reads "delai_connexion" in seconds from config.ini, and any value below 1 (for example 0 or -5)
 * gives the default of 10 seconds.
 */
#include "app/catalogue/ConnectTimeout.h"

#include "common/IniFile.h"

namespace qm::catalogue {

std::chrono::milliseconds LireDelaiConnexion(const std::filesystem::path& config_ini) {
  const auto fallback = static_cast<int32_t>(kDefaultConnectTimeout.count());
  const int32_t seconds = IniFile::Load(config_ini).ReadInteger("Param", "delai_connexion", fallback);
  return std::chrono::seconds(seconds >= 1 ? seconds : fallback);
}

}  // namespace qm::catalogue
