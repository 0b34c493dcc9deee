// The data files a sheet names. Names are relative to the sheet's folder unless
// absolute; "\" separates folders as "/" does (sheets written on Windows); when no
// file has the exact name, one whose name differs only in letter case is taken.
// A WAV file's payload is its PCM data, which must be 16-bit stereo at 44100 Hz.
#pragma once

#include <filesystem>
#include <string>

#include "platform/audio/image/DiscImage.h"

namespace qm::audio {

class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The file named `name` on `line`; throws SheetError when it is missing or, for a
  // WAV file, not CD audio.
  virtual ImageFile Find(const std::string& name, bool wave, int line) = 0;
};

class FolderDataFiles final : public DataFiles {
 public:
  explicit FolderDataFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ImageFile Find(const std::string& name, bool wave, int line) override;

 private:
  std::filesystem::path folder_;
};

// Whether a TOC file's data file is read as WAV: cdrdao takes files whose names
// end in ".wav" (any case) as WAV files and every other file as raw samples.
bool NamesWaveFile(const std::string& name);

}  // namespace qm::audio
