// The update folder: GET "/up_qm/ripper/<name>" serves the file <name> of the
// folder given with --updates (for example ripperaction.zip), 404 when there is
// none. Names with an empty, "." or ".." segment, or that resolve outside the
// folder (through a link), are refused with 404.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string_view>

namespace qm::refserver {

inline constexpr std::string_view kUpdatePathPrefix = "/up_qm/ripper/";
// The AccurateRip database: "/accuraterip/<x>/<y>/<z>/dBAR-....bin" from --accuraterip.
inline constexpr std::string_view kAccurateRipPathPrefix = "/accuraterip/";

void ServeUpdateFile(const httplib::Request& req, httplib::Response& res,
                     const std::filesystem::path& folder);

// The same for any folder served under `prefix`, with the same refusals.
void ServeFolderFile(const httplib::Request& req, httplib::Response& res, std::string_view prefix,
                     const std::filesystem::path& folder);

}  // namespace qm::refserver
