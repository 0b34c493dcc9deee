/*
 * Parses a cdrdao TOC token stream into a DiscImage. TocReader takes header statements until the
 * first TRACK, then reads one track at a time. Each track's statements append files, silence and
 * data to a DiscBuilder, while a TrackState counts the track's bytes and collects its pregap and
 * index offsets. CloseTrack runs when the next TRACK begins and once at the end; it pads the track
 * to a sector and turns those offsets into sector numbers. CD-Text gathered on the way is applied
 * before the builder finishes the image.
 */
#include "platform/audio/image/TocParser.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/image/DiscBuilder.h"
#include "platform/audio/image/SheetError.h"
#include "platform/audio/image/SheetLexer.h"
#include "platform/audio/image/SheetText.h"
#include "platform/audio/image/TocCdText.h"

namespace qm::audio {
namespace {

constexpr int64_t kSampleBytes = 4;
constexpr int64_t kSubChannelBytes = 96;

struct TrackMode {
  const char* name;
  int64_t block;  // bytes of a sector in the data files
};

// The sector size of each mode in the data files; MSF lengths and positions in a track of that
// mode are multiplied by it.
constexpr TrackMode kTrackModes[] = {
    {"AUDIO", 2352},       {"MODE0", 2336},       {"MODE1", 2048},       {"MODE1_RAW", 2352},
    {"MODE2", 2336},       {"MODE2_FORM1", 2048}, {"MODE2_FORM2", 2324}, {"MODE2_FORM_MIX", 2336},
    {"MODE2_RAW", 2352},
};

constexpr const char* kDiscTypes[] = {"CD_DA", "CD_ROM", "CD_ROM_XA", "CD_I"};

struct TrackState {
  int64_t block = 2352;
  // Silence and zeros count here as well as file data, so a START without an argument measures
  // everything before it.
  int64_t bytes = 0;  // of the track's data so far, in the files' units
  std::optional<int64_t> pregap;  // sectors before index 1
  std::vector<int64_t> index_offsets;  // sectors from index 1
  int line = 0;
};

class TocReader {
 public:
  TocReader(std::vector<TocToken> tokens, DataFiles& files)
      : tokens_(std::move(tokens)), files_(files) {}

  DiscImage Read() {
    while (!AtEnd() && !IsWord("TRACK")) Header();
    while (!AtEnd()) Track();
    CloseTrack();
    const int line = tokens_.empty() ? 1 : tokens_.back().line;
    if (builder_.Tracks().empty()) throw SheetError(line, "no track");
    // CD-Text is applied only after every track exists, since track blocks refer to tracks by
    // position.
    text_.ApplyTo(builder_.Image());
    return builder_.Finish(line);
  }

 private:
  bool AtEnd() const { return next_ >= tokens_.size(); }
  int Line() const { return AtEnd() ? (tokens_.empty() ? 1 : tokens_.back().line) : tokens_[next_].line; }
  bool IsWord(const char* word) const {
    return !AtEnd() && tokens_[next_].kind == TocToken::Kind::kWord && tokens_[next_].text == word;
  }

  const TocToken& Take(const char* what) {
    if (AtEnd()) throw SheetError(Line(), std::string("missing ") + what);
    return tokens_[next_++];
  }
  std::string Word(const char* what) {
    const TocToken& t = Take(what);
    if (t.kind != TocToken::Kind::kWord) throw SheetError(t.line, std::string("expected ") + what);
    return t.text;
  }
  std::string String(const char* what) {
    const TocToken& t = Take(what);
    if (t.kind != TocToken::Kind::kString) throw SheetError(t.line, std::string("expected ") + what + " in quotes");
    return t.text;
  }

  void Header() {
    const int line = Line();
    const std::string word = Word("a statement");
    for (const char* type : kDiscTypes) {
      // Disc type words are accepted and ignored.
      if (word == type) return;
    }
    if (word == "CATALOG") {
      const std::string catalog = String("the catalogue number");
      if (!IsCatalogNumber(catalog)) throw SheetError(line, "malformed CATALOG");
      builder_.Image().catalog = catalog;
    } else if (word == "CD_TEXT") {
      text_.ReadBlock(tokens_, next_, 0);
    } else {
      throw SheetError(line, "unknown statement " + word);
    }
  }

  // A length or position: MSF in sectors of `block` bytes, else a count of `unit` bytes.
  int64_t Bytes(int64_t block, int64_t unit, const char* what) {
    const int line = Line();
    const std::string word = Word(what);
    // MSF is tried first. For example, 00:02:00 with a 2352-byte block gives 150*2352 = 352800
    // bytes, while a plain 588 in 4-byte units gives 2352.
    if (const auto frames = MsfFrames(word)) return *frames * block;
    const auto number = DecimalNumber(word);
    if (!number) throw SheetError(line, std::string("malformed ") + what);
    return *number * unit;
  }
  int64_t Frames(const char* what) {
    const int line = Line();
    const auto frames = MsfFrames(Word(what));
    if (!frames) throw SheetError(line, std::string("malformed ") + what);
    return *frames;
  }

  void Track() {
    const int line = Line();
    Word("TRACK");
    // The previous track is closed before this one's begin is taken from the builder's current
    // sector.
    CloseTrack();
    const std::string mode_name = Word("the track mode");
    const TrackMode* mode = nullptr;
    for (const TrackMode& m : kTrackModes) {
      if (mode_name == m.name) mode = &m;
    }
    if (mode == nullptr) throw SheetError(line, "unknown track mode " + mode_name);
    TrackState state;
    state.block = mode->block;
    state.line = line;
    // With RW or RW_RAW, each sector in the files carries 96 more bytes of sub-channel data, so
    // the block grows to match. Audio tracks refuse it.
    if (IsWord("RW") || IsWord("RW_RAW")) {
      if (mode->block == 2352 && mode_name == "AUDIO") throw SheetError(line, "sub-channel data in an audio track");
      ++next_;
      state.block += kSubChannelBytes;
    }
    const int32_t number = builder_.Tracks().empty() ? 1 : builder_.Tracks().back().number + 1;
    ImageTrack& track = builder_.AddTrack(number, mode_name == "AUDIO", line);
    track.begin = builder_.Sector();
    state_ = state;
    while (!AtEnd() && !IsWord("TRACK")) TrackStatement(track);
  }

  void TrackStatement(ImageTrack& track) {
    const int line = Line();
    const std::string word = Word("a statement");
    // NO COPY and NO PRE_EMPHASIS clear flags, COPY and PRE_EMPHASIS set them, and the last
    // statement wins.
    if (word == "NO") {
      const std::string flag = Word("COPY or PRE_EMPHASIS");
      if (flag == "COPY") track.flags.copy = false;
      else if (flag == "PRE_EMPHASIS") track.flags.pre_emphasis = false;
      else throw SheetError(line, "unknown flag " + flag);
    } else if (word == "COPY") {
      track.flags.copy = true;
    } else if (word == "PRE_EMPHASIS") {
      track.flags.pre_emphasis = true;
    } else if (word == "TWO_CHANNEL_AUDIO" || word == "FOUR_CHANNEL_AUDIO") {
      track.flags.four_channel = word == "FOUR_CHANNEL_AUDIO";
    } else if (word == "ISRC") {
      const auto isrc = IsrcCode(String("the ISRC"));
      if (!isrc) throw SheetError(line, "malformed ISRC");
      track.isrc = *isrc;
    } else if (word == "CD_TEXT") {
      // The track's CD-Text key is its 1-based position, which is the count of tracks so far.
      text_.ReadBlock(tokens_, next_, builder_.Tracks().size());
    } else {
      Content(word, track, line);
    }
  }

  void Content(const std::string& word, ImageTrack& track, int line) {
    if (word == "SILENCE" || word == "ZERO") {
      if (word == "ZERO") SkipZeroModes();
      // SILENCE is allowed only in audio tracks and ZERO only in data tracks.
      if ((word == "SILENCE") != track.audio) throw SheetError(line, word + " in a track of the other kind");
      // A length without MSF counts 4-byte samples in audio tracks and bytes in data tracks.
      AddZeros(Bytes(state_->block, track.audio ? kSampleBytes : 1, "length"), track, line);
    } else if (word == "FILE" || word == "AUDIOFILE") {
      if (!track.audio) throw SheetError(line, word + " in a data track");
      AudioFile(line);
    } else if (word == "DATAFILE") {
      if (track.audio) throw SheetError(line, "DATAFILE in an audio track");
      DataFile(line);
    } else if (word == "START") {
      if (state_->pregap) throw SheetError(line, "a second START or PREGAP");
      // Without an MSF argument, START puts index 1 at the data so far, rounded up to whole
      // sectors. For example, 300000 bytes of audio give 128 sectors, since 127 sectors hold only
      // 298704 bytes.
      state_->pregap = MsfFrames(Peek()) ? Frames("START") : CeilSectors(state_->bytes);
    } else if (word == "PREGAP") {
      // PREGAP must come before any data and any START; its frames are added as zeros and become
      // the pregap.
      if (state_->pregap || state_->bytes > 0) throw SheetError(line, "PREGAP after the track's data or START");
      const int64_t frames = Frames("PREGAP");
      AddZeros(frames * state_->block, track, line);
      state_->pregap = frames;
    } else if (word == "INDEX") {
      // Offsets count from index 1; with index 1 itself, a track has at most 99 indexes.
      state_->index_offsets.push_back(Frames("INDEX"));
      if (state_->index_offsets.size() > 98) throw SheetError(line, "more than 99 indexes");
    } else {
      throw SheetError(line, "unknown statement " + word);
    }
  }

  // At the end it gives an empty text, which reads neither as MSF nor as a number.
  std::string Peek() const { return AtEnd() ? std::string() : tokens_[next_].text; }

  int64_t CeilSectors(int64_t bytes) const { return (bytes + state_->block - 1) / state_->block; }

  void SkipZeroModes() {
    for (const TrackMode& m : kTrackModes) {
      // ZERO may name a mode and a sub-channel word; they are skipped, not checked against the
      // track's own.
      if (IsWord(m.name)) ++next_;
    }
    if (IsWord("RW") || IsWord("RW_RAW")) ++next_;
  }

  void AddZeros(int64_t bytes, const ImageTrack& track, int line) {
    if (track.audio) builder_.AddSilence(bytes, line);
    else builder_.AddData(-1, 0, 0, (bytes + state_->block - 1) / state_->block, line);
    state_->bytes += bytes;
  }

  // "#n": a byte offset into the file.
  uint64_t ByteOffset() {
    // The offset is optional and is 0 when absent.
    if (AtEnd() || !Peek().starts_with("#")) return 0;
    const int line = Line();
    const auto offset = DecimalNumber(std::string_view(Word("offset")).substr(1));
    if (!offset) throw SheetError(line, "malformed byte offset");
    return static_cast<uint64_t>(*offset);
  }

  // The form is AUDIOFILE "name" [SWAP] [#offset] start [length]; offset and start count from the
  // start of the file's payload.
  void AudioFile(int line) {
    const std::string name = String("the file name");
    const bool wave = NamesWaveFile(name);
    const bool swap_word = IsWord("SWAP");
    if (swap_word) ++next_;
    const uint64_t offset = ByteOffset();
    const auto start = static_cast<uint64_t>(Bytes(kDiscSectorBytes, kSampleBytes, "start"));
    // A length is present only when the next token reads as MSF or a number; a length of 0 runs to
    // the end of the file.
    const bool has_length = !AtEnd() && (MsfFrames(Peek()) || DecimalNumber(Peek()));
    const int64_t length = has_length ? Bytes(kDiscSectorBytes, kSampleBytes, "length") : 0;
    const int32_t file = builder_.AddFile(files_.Find(name, wave, line));
    const ImageFile& f = builder_.File(file);
    const uint64_t first = offset + start;
    if (first > f.bytes) throw SheetError(line, "start past the end of " + name);
    // When it runs to the end, the rest is cut to whole samples: 1000 payload bytes read from byte
    // 10 leave 990, cut to 988.
    const uint64_t bytes = length > 0 ? static_cast<uint64_t>(length) : (f.bytes - first) / 4 * 4;
    // Raw files hold big-endian samples, WAV files little-endian ones; SWAP turns either.
    builder_.AddAudio(file, f.offset + first, bytes, wave == swap_word, line);
    state_->bytes += static_cast<int64_t>(bytes);
  }

  void DataFile(int line) {
    const std::string name = String("the file name");
    const uint64_t offset = ByteOffset();
    const bool has_length = !AtEnd() && (MsfFrames(Peek()) || DecimalNumber(Peek()));
    // Without a length the data runs to the end of the file. -1 marks this case because 0 is a
    // valid length.
    const int64_t length = has_length ? Bytes(state_->block, 1, "length") : -1;
    const int32_t file = builder_.AddFile(files_.Find(name, false, line));
    const ImageFile& f = builder_.File(file);
    if (offset > f.bytes) throw SheetError(line, "offset past the end of " + name);
    const uint64_t bytes = length >= 0 ? static_cast<uint64_t>(length) : f.bytes - offset;
    // A single data file longer than the whole disc can hold is refused before its sectors are
    // counted.
    if (bytes > static_cast<uint64_t>(kMaxDiscSectors * state_->block)) {
      throw SheetError(line, "the disc would last more than 100 minutes");
    }
    builder_.AddData(file, f.offset + offset, bytes, CeilSectors(static_cast<int64_t>(bytes)), line);
    state_->bytes += static_cast<int64_t>(bytes);
  }

  // Pads the open track to a whole sector and places its index marks.
  void CloseTrack() {
    if (!state_) return;
    builder_.PadToSector(state_->line);
    ImageTrack& track = builder_.Tracks().back();
    // Index 1 lies `pregap` sectors after the track's begin, and at least one sector of the track
    // must follow it.
    const int64_t start = track.begin + state_->pregap.value_or(0);
    if (start >= builder_.Sector()) throw SheetError(state_->line, "track " + std::to_string(track.number) + ": no sector from its index 1 on");
    track.start = static_cast<int32_t>(start);
    for (const int64_t offset : state_->index_offsets) {
      // Each INDEX offset must land inside the track, before the sector the builder has reached.
      if (start + offset >= builder_.Sector()) throw SheetError(state_->line, "INDEX past the track's end");
      track.indexes.push_back(static_cast<int32_t>(start + offset));
    }
    // Resetting makes a second call do nothing, since Read closes once more after the last track.
    state_.reset();
  }

  std::vector<TocToken> tokens_;
  // TocCdText gets this index by reference and moves it past each CD_TEXT block.
  size_t next_ = 0;
  DataFiles& files_;
  DiscBuilder builder_;
  std::optional<TrackState> state_;
  TocCdText text_;
};

}  // namespace

DiscImage ParseToc(std::string_view text, DataFiles& files) {
  // The whole text is tokenized before any statement is read, so a lexical error anywhere refuses
  // the sheet.
  return TocReader(TocTokens(text), files).Read();
}

}  // namespace qm::audio
