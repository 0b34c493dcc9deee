// The present moment in local time, as text.
#pragma once

#include <string>

namespace qm::workflow {

// Now, in local time, formatted by strftime's `format` (at most 63 characters out).
std::string MaintenantLocal(const char* format);

}  // namespace qm::workflow
