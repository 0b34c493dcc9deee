// The time limit of every request: key delai_reponse of config.ini ([Param]), in
// seconds; an exchange in which nothing moves for that long counts as failed.
#pragma once

#include <chrono>
#include <filesystem>

namespace qm::catalogue {

// The setting read afresh from `config_ini`; the default (30 s) when the key or the
// file is missing, or the value is not a whole number of at least one second.
std::chrono::seconds DelaiReponse(const std::filesystem::path& config_ini);

}  // namespace qm::catalogue
