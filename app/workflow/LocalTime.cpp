/*
 * Formats the current local time; when the text does not fit the 64-byte buffer, strftime returns
 * 0 and the result is empty.
 */
#include "app/workflow/LocalTime.h"

#include <chrono>
#include <ctime>

namespace qm::workflow {

std::string MaintenantLocal(const char* format) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace qm::workflow
