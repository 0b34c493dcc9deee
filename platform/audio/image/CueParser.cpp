/*
 * Turns a CUE sheet into a DiscImage by passing each line to a CueReader that drives a
 * DiscBuilder. File data is laid late: each INDEX lays the current FILE up to its position, as
 * data of whichever track owns it, and a new FILE or the sheet's end lays the rest. Gaps are laid
 * when a track's first INDEX arrives, the previous track's postgap first. states_ stays parallel
 * to the builder's tracks, and file_ and owner_ carry the laying position from line to line.
 */
#include "platform/audio/image/CueParser.h"

#include <optional>
#include <string>
#include <vector>

#include "common/TextRules.h"
#include "platform/audio/image/DiscBuilder.h"
#include "platform/audio/image/SheetError.h"
#include "platform/audio/image/SheetLexer.h"
#include "platform/audio/image/SheetText.h"

namespace qm::audio {
namespace {

// sector_bytes is what one sector of the track takes in the file; LayFileUpTo turns sector counts
// into bytes with it.
struct TrackMode {
  const char* name;
  int64_t sector_bytes;  // in the file
  bool audio;
};

constexpr TrackMode kTrackModes[] = {
    {"AUDIO", 2352, true},      {"MODE1/2048", 2048, false}, {"MODE1/2352", 2352, false},
    {"MODE2/2048", 2048, false}, {"MODE2/2324", 2324, false}, {"MODE2/2336", 2336, false},
    {"MODE2/2352", 2352, false}, {"CDI/2336", 2336, false},   {"CDI/2352", 2352, false},
};

// CD-Text and other lines that say nothing of the disc's layout.
constexpr const char* kIgnored[] = {"REM", "CDTEXTFILE", "ARRANGER", "COMPOSER", "MESSAGE",
                                    "DISC_ID", "GENRE", "UPC_EAN", "TOC_INFO1", "TOC_INFO2",
                                    "SIZE_INFO"};

// consumed_frames counts sectors laid from the file's start, the base against which INDEX
// positions are measured.
struct OpenFile {
  int32_t file = -1;
  bool swap = false;
  int line = 0;
  uint64_t consumed_bytes = 0;  // of the payload, laid on the disc already
  int64_t consumed_frames = 0;
};

// Gaps wait here until they are laid: the pregap at the track's first INDEX, the postgap at the
// next track's first INDEX or at the sheet's end.
struct TrackState {
  int64_t sector_bytes = 2352;
  int line = 0;
  int next_index = 0;     // the index number the next INDEX line may have (0 or 1 first)
  bool indexed = false;
  bool has_start = false;
  int64_t pregap = 0;     // frames of silence before its first index
  int64_t postgap = 0;    // frames of silence after its data
};

class CueReader {
 public:
  explicit CueReader(DataFiles& files) : files_(files) {}

  DiscImage Read(std::string_view text) {
    int last_line = 1;
    for (const SheetLine& line : CueLines(text)) {
      Command(line);
      last_line = line.number;
    }
    CloseFile(last_line);
    CloseLastTrack(last_line);
    return builder_.Finish(last_line);
  }

 private:
  void Command(const SheetLine& line) {
    const std::string& k = line.keyword;
    for (const char* ignored : kIgnored) {
      if (k == ignored) return;
    }
    if (k == "FILE") File(line);
    else if (k == "TRACK") Track(line);
    else if (k == "INDEX") Index(line);
    else if (k == "PREGAP") Gap(line, true);
    else if (k == "POSTGAP") Gap(line, false);
    else if (k == "FLAGS") Flags(line);
    else if (k == "ISRC") Isrc(line);
    else if (k == "CATALOG") Catalog(line);
    else if (k == "TITLE" || k == "PERFORMER" || k == "SONGWRITER") Text(line);
    else throw SheetError(line.number, "unknown command " + k);
  }

  static void Arguments(const SheetLine& line, size_t count) {
    if (line.args.size() != count) throw SheetError(line.number, "malformed " + line.keyword);
  }

  // Track grows states_ and the builder's tracks together, so a non-empty states_ means back()
  // exists; the reference is fetched again on each call.
  ImageTrack& Current(const SheetLine& line) {
    if (states_.empty()) throw SheetError(line.number, line.keyword + " before any TRACK");
    return builder_.Tracks().back();
  }

  void File(const SheetLine& line) {
    if (line.args.size() < 2) throw SheetError(line.number, "malformed FILE");
    const std::string type = AsciiUpper(line.args.back());
    // A name with spaces but without quotes: every word before the type.
    std::string name = line.args.front();
    // Unquoted words are joined with single spaces, so a run of spaces in a name becomes one.
    for (size_t i = 1; i + 1 < line.args.size(); ++i) name += ' ' + line.args[i];
    if (type != "BINARY" && type != "MOTOROLA" && type != "WAVE") {
      throw SheetError(line.number, "unsupported file type " + type);
    }
    CloseFile(line.number);
    OpenFile opened;
    opened.file = builder_.AddFile(files_.Find(name, type == "WAVE", line.number));
    opened.swap = type == "MOTOROLA";
    opened.line = line.number;
    file_ = opened;
  }

  void Track(const SheetLine& line) {
    Arguments(line, 2);
    if (!file_) throw SheetError(line.number, "TRACK before any FILE");
    const auto number = DecimalNumber(line.args[0]);
    const std::string mode_name = AsciiUpper(line.args[1]);
    const TrackMode* mode = nullptr;
    for (const TrackMode& m : kTrackModes) {
      if (mode_name == m.name) mode = &m;
    }
    if (!number || mode == nullptr) throw SheetError(line.number, "malformed TRACK");
    // The track before must have its INDEX 01 by now, since later INDEX lines go to the new track.
    if (!states_.empty()) RequireStart(builder_.Tracks().size() - 1);
    builder_.AddTrack(static_cast<int32_t>(*number), mode->audio, line.number);
    TrackState state;
    state.sector_bytes = mode->sector_bytes;
    state.line = line.number;
    states_.push_back(state);
  }

  void RequireStart(size_t track) const {
    if (!states_[track].has_start) {
      throw SheetError(states_[track].line,
                       "track " + std::to_string(builder_.Image().tracks[track].number) + " has no INDEX 01");
    }
  }

  void Gap(const SheetLine& line, bool pregap) {
    Arguments(line, 1);
    Current(line);
    TrackState& state = states_.back();
    const auto frames = MsfFrames(line.args[0]);
    if (!frames) throw SheetError(line.number, "malformed " + line.keyword);
    // A pregap is laid at the track's first INDEX, so it must precede it. POSTGAP may come
    // anywhere, and a repeat of either replaces the value.
    if (pregap && state.indexed) throw SheetError(line.number, "PREGAP after an INDEX");
    (pregap ? state.pregap : state.postgap) = *frames;
  }

  void Flags(const SheetLine& line) {
    TrackFlags& flags = Current(line).flags;
    for (const std::string& word : line.args) {
      const std::string flag = AsciiUpper(word);
      if (flag == "DCP") flags.copy = true;
      else if (flag == "4CH") flags.four_channel = true;
      else if (flag == "PRE") flags.pre_emphasis = true;
      else if (flag == "SCMS") flags.serial_copy = true;
      else throw SheetError(line.number, "unknown flag " + flag);
    }
  }

  void Isrc(const SheetLine& line) {
    Arguments(line, 1);
    const auto isrc = IsrcCode(line.args[0]);
    if (!isrc) throw SheetError(line.number, "malformed ISRC");
    Current(line).isrc = *isrc;
  }

  void Catalog(const SheetLine& line) {
    Arguments(line, 1);
    if (!IsCatalogNumber(line.args[0])) throw SheetError(line.number, "malformed CATALOG");
    builder_.Image().catalog = line.args[0];
  }

  void Text(const SheetLine& line) {
    // Text before any TRACK belongs to the disc. One pair of enclosing quotes is stripped, so a
    // lone quote stays as it is.
    CdTextItems& items = states_.empty() ? builder_.Image().text : builder_.Tracks().back().text;
    std::string_view value = line.rest;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    std::string& field = line.keyword == "TITLE"       ? items.title
                         : line.keyword == "PERFORMER" ? items.performer
                                                       : items.songwriter;
    field = CdTextField(value);
  }

  // The track owning the file's sectors before the next index: the last track
  // indexed, or track 1 for what lies before its first index.
  size_t Owner(int line) const {
    // No second TRACK can come before an INDEX 01, so an unset owner_ means only the first track
    // exists.
    if (owner_) return *owner_;
    if (states_.empty()) throw SheetError(line, "a FILE without TRACK");
    return 0;
  }

  // Lays the current file's sectors up to `frames` (or to its end) on the disc, as
  // part of the owning track.
  void LayFileUpTo(std::optional<int64_t> frames, int line) {
    const size_t owner = Owner(line);
    // The owner's sector size is used, not that of the track whose INDEX asked: at a first INDEX
    // the owner is still the track before.
    const int64_t block = states_[owner].sector_bytes;
    const ImageFile& file = builder_.File(file_->file);
    const uint64_t remaining = file.bytes - file_->consumed_bytes;
    uint64_t bytes = remaining;
    if (frames) {
      if (*frames < file_->consumed_frames) throw SheetError(line, "INDEX before the one above it");
      const int64_t count = *frames - file_->consumed_frames;
      // The count is bounded before multiplying, so count * block cannot overflow.
      if (count > kMaxDiscSectors || static_cast<uint64_t>(count * block) > remaining) {
        throw SheetError(line, "INDEX past the end of its FILE");
      }
      bytes = static_cast<uint64_t>(count * block);
    }
    // Sectors round up, so 5000 bytes in a 2352-byte mode make 3 sectors, the last one partial.
    const auto sectors = static_cast<int64_t>((bytes + static_cast<uint64_t>(block) - 1) / static_cast<uint64_t>(block));
    // Audio takes exactly its file bytes on the disc, while data takes whole disc sectors, so 150
    // MODE1/2048 sectors still fill 150 disc sectors.
    if (builder_.Image().tracks[owner].audio) {
      builder_.AddAudio(file_->file, file.offset + file_->consumed_bytes, bytes, file_->swap, line);
    } else {
      builder_.AddData(file_->file, file.offset + file_->consumed_bytes, bytes, sectors, line);
    }
    file_->consumed_bytes += bytes;
    file_->consumed_frames += sectors;
  }

  void CloseFile(int line) {
    if (!file_) return;
    LayFileUpTo(std::nullopt, line);
    // Padding keeps the next file on a sector boundary, so Sector() stays exact.
    builder_.PadToSector(line);
    file_.reset();
  }

  // Gaps are not in the files: an audio track gets silence, a data track zero-filled sectors (file
  // -1).
  void AddGap(int64_t frames, const ImageTrack& track, int line) {
    if (track.audio) builder_.AddSilence(frames * kDiscSectorBytes, line);
    else builder_.AddData(-1, 0, 0, frames, line);
  }

  void CloseLastTrack(int line) {
    if (states_.empty()) throw SheetError(line, "no track");
    // No later TRACK will check the last track's INDEX 01, so it is checked here, and its postgap
    // then ends the disc.
    RequireStart(states_.size() - 1);
    AddGap(states_.back().postgap, builder_.Tracks().back(), line);
  }

  void Index(const SheetLine& line) {
    Arguments(line, 2);
    ImageTrack& track = Current(line);
    TrackState& state = states_.back();
    const auto number = DecimalNumber(line.args[0]);
    const auto frames = MsfFrames(line.args[1]);
    if (!number || !frames) throw SheetError(line.number, "malformed INDEX");
    const bool first = !state.indexed;
    // A track's first INDEX may be 00 or 01, and each later one must be the next number up to 99,
    // so 00, 01, 02 passes but 01, 03 fails.
    if (first ? *number > 1 : *number != state.next_index || *number > 99) {
      throw SheetError(line.number, "INDEX " + line.args[0] + " out of sequence");
    }
    if (!file_) throw SheetError(line.number, "INDEX without FILE");
    LayFileUpTo(frames, line.number);
    const size_t index = states_.size() - 1;
    if (first) {
      // The previous track's postgap follows its data; then this track begins and its pregap is
      // laid. The first track begins at sector 0 whatever data came before: INDEX 01 00:02:00 with
      // no INDEX 00 lays 150 sectors, then begin is 0 and start is 150.
      if (index > 0) AddGap(states_[index - 1].postgap, builder_.Tracks()[index - 1], line.number);
      track.begin = index == 0 ? 0 : builder_.Sector();
      AddGap(state.pregap, track, line.number);
      state.indexed = true;
    }
    if (*number == 1) {
      track.start = builder_.Sector();
      state.has_start = true;
    } else if (*number > 1) {
      track.indexes.push_back(builder_.Sector());
    }
    state.next_index = static_cast<int>(*number) + 1;
    // From here on, the file's sectors belong to this track.
    owner_ = index;
  }

  DataFiles& files_;
  DiscBuilder builder_;
  std::optional<OpenFile> file_;
  std::vector<TrackState> states_;
  std::optional<size_t> owner_;
};

}  // namespace

// Each call gets a new reader, since Finish moves the builder's image out.
DiscImage ParseCue(std::string_view text, DataFiles& files) { return CueReader(files).Read(text); }

}  // namespace qm::audio
