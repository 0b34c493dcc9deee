// The refusal of a CUE sheet or TOC file: what is wrong and on which line.
#pragma once

#include <stdexcept>
#include <string>

namespace qm::audio {

class SheetError : public std::runtime_error {
 public:
  SheetError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

}  // namespace qm::audio
