/*
 * Turns a sheet path into a DiscImage. It reads at most 1 MiB of text and picks the TOC or CUE
 * parser by extension. Data files are looked up in the sheet's folder, and a SheetError becomes
 * the error text of LoadedSheet. TocOfImage then derives the table of contents from the parsed
 * tracks.
 */
#include "platform/audio/image/SheetImage.h"

#include <filesystem>
#include <fstream>

#include "common/TextRules.h"
#include "platform/audio/image/CueParser.h"
#include "platform/audio/image/SheetError.h"
#include "platform/audio/image/TocParser.h"

namespace qm::audio {
namespace {

namespace fs = std::filesystem;

// Sheets are a few kilobytes; a larger file is no sheet.
constexpr std::streamsize kMaxSheetBytes = 1 << 20;

std::optional<std::string> ReadBounded(const std::string& path) {
  // Opened at the end, tellg gives the file's size; a stream that failed to open gives -1 and is
  // refused.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0 || size > kMaxSheetBytes) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return std::nullopt;
  return text;
}

bool IsToc(const std::string& path) { return AsciiLower(fs::path(path).extension().string()) == ".toc"; }

}  // namespace

bool IsSheetImage(const std::string& path) {
  const std::string extension = AsciiLower(fs::path(path).extension().string());
  return extension == ".cue" || extension == ".toc";
}

LoadedSheet LoadSheetImage(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const auto text = ReadBounded(path);
  if (!text) return {std::nullopt, name + ": cannot be read, or larger than 1 MiB"};
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  // When the absolute path cannot be formed, the folder of the path as given is used instead.
  FolderDataFiles files(error ? fs::path(path).parent_path() : absolute.parent_path());
  try {
    return {IsToc(path) ? ParseToc(*text, files) : ParseCue(*text, files), {}};
  } catch (const SheetError& refused) {
    return {std::nullopt, name + ": " + refused.what()};
  }
}

DiscToc TocOfImage(const DiscImage& image) {
  DiscToc toc;
  toc.first_track = image.tracks.front().number;
  toc.leadout = image.leadout;
  for (size_t i = 0; i < image.tracks.size(); ++i) {
    const ImageTrack& track = image.tracks[i];
    // Each track runs to the next one's index 1, so the next track's pregap counts into it. A
    // track at 0 followed by one with begin 1000 and start 1150 gets 1150 sectors. front() needs
    // at least one track.
    const int32_t next = i + 1 < image.tracks.size() ? image.tracks[i + 1].start : image.leadout;
    toc.tracks.push_back({track.start, static_cast<uint32_t>(next - track.start), track.audio});
  }
  return toc;
}

}  // namespace qm::audio
