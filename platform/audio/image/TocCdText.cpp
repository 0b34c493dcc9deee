/*
 * Parses the CD_TEXT blocks of a TOC token stream into items kept by language and track, then
 * copies one language's items onto a DiscImage. Tokens works on the caller's token index by
 * reference, so after ReadBlock the caller resumes just past the closing brace. ReadBlock is
 * called for the disc's block (track 0) and for track blocks. ApplyTo runs once all blocks are
 * read.
 */
#include "platform/audio/image/TocCdText.h"

#include <optional>
#include <string>

#include "platform/audio/image/SheetError.h"
#include "platform/audio/image/SheetText.h"

namespace qm::audio {
namespace {

constexpr int64_t kMaxLanguage = 7;

class Tokens {
 public:
  Tokens(const std::vector<TocToken>& tokens, size_t& next) : tokens_(tokens), next_(next) {}

  const TocToken& Take() {
    if (next_ >= tokens_.size()) {
      throw SheetError(tokens_.empty() ? 1 : tokens_.back().line, "CD_TEXT block not closed");
    }
    return tokens_[next_++];
  }
  bool Is(const char* text) const {
    // String tokens never match, so a quoted "}" is read as a value, not a closing brace.
    return next_ < tokens_.size() && tokens_[next_].kind != TocToken::Kind::kString &&
           tokens_[next_].text == text;
  }
  void Expect(const char* text) {
    const TocToken& t = Take();
    if (t.kind == TocToken::Kind::kString || t.text != text) {
      throw SheetError(t.line, std::string("expected ") + text + " in CD_TEXT");
    }
  }
  int64_t Language() {
    const TocToken& t = Take();
    // Language numbers run from 0 to kMaxLanguage, 7.
    const auto number = t.kind == TocToken::Kind::kWord ? DecimalNumber(t.text) : std::nullopt;
    if (!number || *number > kMaxLanguage) throw SheetError(t.line, "malformed language number");
    return *number;
  }

 private:
  const std::vector<TocToken>& tokens_;
  size_t& next_;
};

// "{ n, n, ... }" after its opening brace.
void SkipBinary(Tokens& in) {
  while (!in.Is("}")) {
    const TocToken& t = in.Take();
    const bool number = t.kind == TocToken::Kind::kWord && DecimalNumber(t.text);
    const bool comma = t.kind == TocToken::Kind::kPunct && t.text == ",";
    if (!number && !comma) throw SheetError(t.line, "malformed binary CD-Text data");
  }
  in.Take();
}

// LANGUAGE_MAP entries "n : code" (or "n:code") up to the closing brace.
std::set<int64_t> LanguageMap(Tokens& in) {
  std::set<int64_t> mapped;
  in.Expect("{");
  while (!in.Is("}")) {
    const TocToken& t = in.Take();
    // ':' is a word character, so a number and its colon may share one word. Three forms pass: 0:9
    // as one word, 0: followed by the code, or 0 then : then the code.
    const std::string number = t.text.substr(0, t.text.find(':'));
    const auto language = t.kind == TocToken::Kind::kWord ? DecimalNumber(number) : std::nullopt;
    if (!language || *language > kMaxLanguage) throw SheetError(t.line, "malformed LANGUAGE_MAP");
    if (t.text.find(':') == std::string::npos || t.text.back() == ':') {
      if (t.text.find(':') == std::string::npos) in.Expect(":");
      const TocToken& code = in.Take();
      if (code.kind != TocToken::Kind::kWord) throw SheetError(code.line, "malformed LANGUAGE_MAP");
    }
    mapped.insert(*language);
  }
  in.Take();
  return mapped;
}

void Items(Tokens& in, CdTextItems& items) {
  in.Expect("{");
  while (!in.Is("}")) {
    const TocToken& item = in.Take();
    if (item.kind != TocToken::Kind::kWord) throw SheetError(item.line, "malformed CD-Text item");
    const TocToken& value = in.Take();
    // Items other than the three kept are read and dropped. A repeated block for the same language
    // and track overwrites only the fields it names.
    if (value.kind == TocToken::Kind::kString) {
      if (item.text == "TITLE") items.title = CdTextField(value.text);
      else if (item.text == "PERFORMER") items.performer = CdTextField(value.text);
      else if (item.text == "SONGWRITER") items.songwriter = CdTextField(value.text);
    } else if (value.kind == TocToken::Kind::kPunct && value.text == "{") {
      SkipBinary(in);
    } else {
      throw SheetError(value.line, "malformed value of " + item.text);
    }
  }
  in.Take();
}

}  // namespace

void TocCdText::ReadBlock(const std::vector<TocToken>& tokens, size_t& next, size_t track) {
  Tokens in(tokens, next);
  in.Expect("{");
  while (!in.Is("}")) {
    // LANGUAGE_MAP is taken only in the disc's block; in a track's block it falls to the error
    // below.
    if (in.Is("LANGUAGE_MAP") && track == 0) {
      in.Take();
      mapped_ = LanguageMap(in);
      hasMap_ = true;
    } else if (in.Is("LANGUAGE")) {
      in.Take();
      const int64_t language = in.Language();
      Items(in, languages_[language][track]);
    } else {
      const TocToken& t = in.Take();
      throw SheetError(t.line, "unexpected " + t.text + " in CD_TEXT");
    }
  }
  in.Take();
}

void TocCdText::ApplyTo(DiscImage& image) const {
  for (const auto& [language, tracks] : languages_) {
    // With a map, languages it does not name are passed over; without a map, every language
    // qualifies.
    if (hasMap_ && mapped_.count(language) == 0) continue;
    for (const auto& [track, items] : tracks) {
      // Track keys are 1-based positions in image.tracks, since the parser passes the count of
      // tracks so far. Keys beyond the list are ignored.
      if (track == 0) image.text = items;
      else if (track <= image.tracks.size()) image.tracks[track - 1].text = items;
    }
    // languages_ is ordered, so only the lowest qualifying language is applied. If the map names
    // none of the given languages, nothing is applied.
    return;
  }
}

}  // namespace qm::audio
