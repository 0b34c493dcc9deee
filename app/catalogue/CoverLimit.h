// The largest cover picture the program takes in, whatever its source (a dropped file,
// a picture dragged out of a web page, the Cover Art Archive): a larger one is refused
// before it is decoded.
#pragma once

#include <cstddef>

namespace qm::catalogue {

inline constexpr size_t kMaxCoverBytes = size_t{32} << 20;

}  // namespace qm::catalogue
