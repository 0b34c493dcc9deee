// A disc in a drive of the drive seam (tests/support/DriveSeam.cpp), for the test programs
// that run with the seam preloaded (qm_add_drive_seam_gtest): the audio layer sees a
// physical drive and reads it through libcdio-paranoia.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "tests/support/DiscImage.h"

namespace qm::test {

// The device name the seam gives its drive `index`.
std::string SeamDevice(size_t index);

// dir/name.cue made with qm_discimage's options, its audio replaced by smooth noise that
// never repeats: paranoia matches reads by their content, and a pure tone repeats
// exactly every few sectors, so a sector read in the wrong place could pass for right.
std::filesystem::path MakeSeamDiscImage(const std::filesystem::path& dir, const std::string& name,
                                        const std::vector<std::string>& options);

// The image in the seam's only drive while the object lives, with the given sector rules
// (DriveSeamRules.h: "fail:300", "fail30:300", "jitter:100-200", joined by "|").
class SeamDisc {
 public:
  SeamDisc(const std::filesystem::path& dir, const std::vector<std::string>& options);

  void SetRules(const std::string& rules);
  const std::filesystem::path& cue() const { return cue_; }
  // The audio layer's number of the seam's drive.
  DWORD drive() const { return drive_; }
  std::string Bin() const;

 private:
  std::filesystem::path cue_;
  ScopedEnvironment environment_;
  DWORD drive_ = 0;
};

}  // namespace qm::test
