/*
 * Reads delai_reponse from [Param] afresh on every call. A value of zero or less gives the default
 * of 30 s, as a missing key does.
 */
#include "app/catalogue/ResponseTimeLimit.h"

#include "app/catalogue/HttpClient.h"
#include "common/IniFile.h"

namespace qm::catalogue {

std::chrono::seconds DelaiReponse(const std::filesystem::path& config_ini) {
  const int32_t seconds =
      IniFile::Load(config_ini).ReadInteger("Param", "delai_reponse", kDelaiReponseParDefaut);
  return std::chrono::seconds(seconds >= 1 ? seconds : kDelaiReponseParDefaut);
}

}  // namespace qm::catalogue
