#include "platform/audio/image/DataFiles.h"

#include <array>
#include <cstring>
#include <fstream>
#include <optional>

#include "common/TextRules.h"
#include "platform/audio/image/SheetError.h"

namespace qm::audio {
namespace {

namespace fs = std::filesystem;

// A WAV file's chunks before its data: "fmt " and perhaps a few others ("LIST",
// "fact"); a file needing more is no CD audio file.
constexpr int kMaxWaveChunks = 64;

uint32_t Le32(const char* p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}

uint16_t Le16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

// The entry of `folder` named `name`, or else the one whose name matches it in any case.
std::optional<fs::path> Entry(const fs::path& folder, const std::string& name) {
  std::error_code error;
  const fs::path exact = folder / name;
  if (fs::exists(exact, error)) return exact;
  const std::string wanted = AsciiLower(name);
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (AsciiLower(it->path().filename().string()) == wanted) return it->path();
  }
  return std::nullopt;
}

std::optional<fs::path> Resolve(const fs::path& folder, std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const fs::path relative(name);
  fs::path at = relative.is_absolute() ? relative.root_path() : folder;
  for (const fs::path& part : relative.relative_path()) {
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      at /= part;
      continue;
    }
    const auto found = Entry(at, part.string());
    if (!found) return std::nullopt;
    at = *found;
  }
  return at;
}

bool IsCdAudioFormat(const std::string& fmt) {
  if (fmt.size() < 16) return false;
  const uint16_t tag = Le16(fmt.data());
  // WAVE_FORMAT_EXTENSIBLE carries PCM's tag in the first two bytes of its sub-format.
  const bool pcm = tag == 1 || (tag == 0xFFFE && fmt.size() >= 26 && Le16(fmt.data() + 24) == 1);
  return pcm && Le16(fmt.data() + 2) == 2 && Le32(fmt.data() + 4) == 44100 &&
         Le16(fmt.data() + 12) == 4 && Le16(fmt.data() + 14) == 16;
}

// The PCM data of the WAV file at `path`, whose size is `size`.
ImageFile WaveData(const fs::path& path, uint64_t size, int line) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 12> head{};
  if (!in.read(head.data(), head.size()) || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0) {
    throw SheetError(line, path.filename().string() + " is no WAV file");
  }
  uint64_t at = head.size();
  bool format_ok = false;
  for (int chunk = 0; chunk < kMaxWaveChunks && at + 8 <= size; ++chunk) {
    std::array<char, 8> header{};
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(header.data(), header.size())) break;
    const uint64_t length = Le32(header.data() + 4);
    const uint64_t body = at + 8;
    if (std::memcmp(header.data(), "data", 4) == 0) {
      if (!format_ok) break;
      // A length past the file's end (a file whose writer stopped early) counts
      // up to the end, in whole samples.
      const uint64_t bytes = std::min(length, size - body) / 4 * 4;
      return {path.string(), body, bytes};
    }
    if (std::memcmp(header.data(), "fmt ", 4) == 0) {
      std::string fmt(static_cast<size_t>(std::min<uint64_t>(length, 64)), '\0');
      if (!in.read(fmt.data(), static_cast<std::streamsize>(fmt.size())) || !IsCdAudioFormat(fmt)) {
        throw SheetError(line, path.filename().string() + " is not 16-bit stereo 44100 Hz PCM");
      }
      format_ok = true;
    }
    at = body + length + (length & 1);
  }
  throw SheetError(line, path.filename().string() + " holds no CD audio data");
}

}  // namespace

bool NamesWaveFile(const std::string& name) { return AsciiLower(name).ends_with(".wav"); }

ImageFile FolderDataFiles::Find(const std::string& name, bool wave, int line) {
  const auto path = Resolve(folder_, name);
  std::error_code error;
  const uint64_t size = path ? fs::file_size(*path, error) : 0;
  if (!path || error) throw SheetError(line, "no file " + name);
  if (wave) return WaveData(*path, size, line);
  return {path->string(), 0, size};
}

}  // namespace qm::audio
