// A stand-in for an image search service: GET "/images?q=<text>" answers a page of
// results for the text, with a few cover pictures (GET "/images/vignette.svg?n=<i>"),
// so that the program's cover search page has something to show and go back from.
#pragma once

#include <httplib.h>

#include <string_view>

namespace qm::refserver {

inline constexpr std::string_view kImageSearchPath = "/images";
inline constexpr std::string_view kVignettePath = "/images/vignette.svg";

void ServeImageSearch(const httplib::Request& req, httplib::Response& res);
void ServeVignette(const httplib::Request& req, httplib::Response& res);

}  // namespace qm::refserver
