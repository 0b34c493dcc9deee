// The longest wait for a server (or the proxy) to accept a connection: "delai_connexion"
// in seconds, section "Param" of config.ini, read afresh for every request. A server
// that has not accepted within it counts as unreachable, like one that refuses.
#pragma once

#include <chrono>
#include <filesystem>

namespace qm::catalogue {

inline constexpr std::chrono::seconds kDefaultConnectTimeout{10};

// The setting; the default when the file or the key is missing, or the value is not a
// whole number of at least one second.
std::chrono::milliseconds LireDelaiConnexion(const std::filesystem::path& config_ini);

}  // namespace qm::catalogue
