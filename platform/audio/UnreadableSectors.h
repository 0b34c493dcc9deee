// The sectors of a disc image that QM_CD_UNREADABLE makes read as errors (see
// platform/ReadDamage.h for the format), so that damaged-disc handling runs on images.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm::audio {

class UnreadableSectors {
 public:
  // The ranges listed for this image path; none when the variable is unset or does not
  // name it. A malformed entry lists nothing.
  static UnreadableSectors ForImage(const std::string& image_path);

  // The first listed sector in [first, first + count), or -1.
  int64_t FirstIn(int32_t first, uint32_t count) const;

 private:
  std::vector<std::pair<int64_t, int64_t>> ranges_;  // inclusive, sorted
};

}  // namespace qm::audio
