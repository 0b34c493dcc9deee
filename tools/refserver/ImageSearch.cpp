#include "tools/refserver/ImageSearch.h"

#include <array>
#include <string>

#include "tools/refserver/Reply.h"
#include "tools/refserver/Text.h"

namespace qm::refserver {
namespace {

constexpr int kResults = 6;
// The array size is tied to kResults, so every n the page links to has a colour.
constexpr std::array<const char*, kResults> kColours = {"#8e2c3c", "#2c5d8e", "#3c8e2c",
                                                        "#8e6a2c", "#5a2c8e", "#2c8e82"};

}  // namespace

void ServeImageSearch(const httplib::Request& req, httplib::Response& res) {
  // Escaped once here and used in both the title and the heading.
  const std::string text = EscapeMarkup(req.get_param_value("q"));
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Images : " + text +
      "</title><style>body{font-family:sans-serif;margin:16px}"
      "img{width:150px;height:150px;margin:6px;border:1px solid #ccc}</style></head><body>"
      "<h3>Images pour « " + text + " »</h3><div>";
  for (int i = 0; i < kResults; ++i) {
    page += "<img alt=\"Pochette " + std::to_string(i + 1) + "\" src=\"" +
            std::string(kVignettePath) + "?n=" + std::to_string(i) + "\">";
  }
  ReplyUtf8(res, page + "</div></body></html>", "text/html");
}

void ServeVignette(const httplib::Request& req, httplib::Response& res) {
  const std::string n = req.get_param_value("n");
  // Only a single digit from 0 to 5 selects a colour; anything else, such as "", "6" or "10",
  // falls back to 0.
  const size_t index = n.size() == 1 && n[0] >= '0' && n[0] < '0' + kResults ? n[0] - '0' : 0;
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"300\">"
      "<rect width=\"300\" height=\"300\" fill=\"" + std::string(kColours[index]) + "\"/>"
      "<circle cx=\"150\" cy=\"150\" r=\"110\" fill=\"#111\"/>"
      "<circle cx=\"150\" cy=\"150\" r=\"40\" fill=\"" + std::string(kColours[index]) + "\"/>"
      "<circle cx=\"150\" cy=\"150\" r=\"8\" fill=\"#eee\"/></svg>";
  ReplyUtf8(res, svg, "image/svg+xml");
}

}  // namespace qm::refserver
