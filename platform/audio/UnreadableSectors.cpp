/*
 * Reads QM_CD_UNREADABLE into sorted, inclusive sector ranges for one image path. FirstIn then
 * finds the first listed sector that a read meets.
 */
#include "platform/audio/UnreadableSectors.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace qm::audio {
namespace {

// Only a whole run of decimal digits passes; an empty text, a sign, spaces or trailing characters
// give nullopt.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// "a-b,c" into ranges; nothing when any part is malformed.
std::vector<std::pair<int64_t, int64_t>> ParseRanges(std::string_view list) {
  std::vector<std::pair<int64_t, int64_t>> ranges;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const size_t dash = item.find('-');
    const auto first = Number(item.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : Number(item.substr(dash + 1));
    // One bad item empties the whole list, so "5-3" or an empty item between commas lists nothing;
    // a lone "7" is the range 7-7.
    if (!first || !last || *last < *first) return {};
    ranges.emplace_back(*first, *last);
  }
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

}  // namespace

UnreadableSectors UnreadableSectors::ForImage(const std::string& image_path) {
  UnreadableSectors sectors;
  const char* variable = std::getenv("QM_CD_UNREADABLE");
  std::string_view rest = variable != nullptr ? variable : "";
  while (!rest.empty()) {
    const size_t semicolon = rest.find(';');
    const std::string_view entry = rest.substr(0, semicolon);
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    const size_t equals = entry.rfind('=');
    // The last '=' splits the path from its list, so a path may hold '='. A later entry for the
    // same path replaces an earlier one, even a malformed one.
    if (equals != std::string_view::npos && entry.substr(0, equals) == image_path) {
      sectors.ranges_ = ParseRanges(entry.substr(equals + 1));
    }
  }
  return sectors;
}

int64_t UnreadableSectors::FirstIn(int32_t first, uint32_t count) const {
  const int64_t end = int64_t{first} + count;
  for (const auto& [low, high] : ranges_) {
    if (high < first || low >= end) continue;
    // Because the ranges are sorted by their low end, the first overlap gives the smallest answer.
    // With 10-20 listed, 3 sectors from 15 give 15, while 5 sectors from 5 end at 10 and give -1.
    return std::max<int64_t>(low, first);
  }
  return -1;
}

}  // namespace qm::audio
