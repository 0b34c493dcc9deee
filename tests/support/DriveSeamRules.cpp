/*
 * Splits a QM_DRIVE_SEAM value into drive entries at ';' and each entry into an image path and
 * rules at '|'. Next is the one tokenizer that both levels share. ParseRule turns the text before
 * ':' into a Fault, with an optional failure count, and the text after into an inclusive sector
 * range. Any malformed rule makes ParseEntry yield nothing for the whole entry.
 */
#include "tests/support/DriveSeamRules.h"

#include <charconv>

namespace qm::test::seam {
namespace {

std::optional<int32_t> Number(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Accepts only a whole, non-negative int32. "", "7x", "-1" and values past INT32_MAX all give
  // nothing, the last because from_chars reports them out of range.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

// "fail:A-B", "fail3:A", "jitter:A-B", "unstable:A-B".
std::optional<SectorRule> ParseRule(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = text.substr(0, colon);
  const std::string_view sectors = text.substr(colon + 1);
  SectorRule rule;
  if (kind == "jitter") {
    rule.fault = Fault::kJitter;
  } else if (kind == "unstable") {
    rule.fault = Fault::kUnstable;
  } else if (kind.starts_with("fail")) {
    // "fail3" gives failures 3. Plain "fail" keeps 0, which never reads. "fail0" and "failx" are
    // rejected.
    if (kind.size() > 4) {
      const auto times = Number(kind.substr(4));
      if (!times || *times == 0) return std::nullopt;
      rule.failures = *times;
    }
  } else {
    return std::nullopt;
  }
  const size_t dash = sectors.find('-');
  const auto first = Number(sectors.substr(0, dash));
  // With no dash, the single sector is both ends, so "fail:300" gives 300-300. A reversed range
  // such as "9-3" is rejected below.
  const auto last = dash == std::string_view::npos ? first : Number(sectors.substr(dash + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  rule.first = *first;
  rule.last = *last;
  return rule;
}

// The next piece of `rest` up to `separator`, which is taken off `rest`.
std::string_view Next(std::string_view& rest, char separator) {
  const size_t at = rest.find(separator);
  const std::string_view piece = rest.substr(0, at);
  // Without a separator, the whole remainder is the piece and rest empties. So "a;" yields one
  // entry and "a;;b" yields three, the middle one empty.
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return piece;
}

}  // namespace

std::optional<std::string_view> EntryText(std::string_view variable, size_t index) {
  for (size_t i = 0; !variable.empty(); ++i) {
    const std::string_view entry = Next(variable, ';');
    if (i == index) return entry;
  }
  return std::nullopt;
}

size_t EntryCount(std::string_view variable) {
  size_t count = 0;
  while (!variable.empty()) {
    Next(variable, ';');
    ++count;
  }
  return count;
}

std::optional<DriveEntry> ParseEntry(std::string_view text) {
  DriveEntry entry;
  entry.image = std::string(Next(text, '|'));
  if (entry.image.empty()) return std::nullopt;
  while (!text.empty()) {
    const auto rule = ParseRule(Next(text, '|'));
    if (!rule) return std::nullopt;
    entry.rules.push_back(*rule);
  }
  return entry;
}

}  // namespace qm::test::seam
