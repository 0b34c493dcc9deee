// The one owner of a libcdio handle (a drive or a disc image opened with libcdio): it
// destroys the handle when it goes, and can be moved but not copied.
#pragma once

#include <cdio/cdio.h>

#include <memory>

namespace qm::audio {

struct CdioDestroyer {
  void operator()(CdIo_t* cd) const { cdio_destroy(cd); }
};

using CdioHandle = std::unique_ptr<CdIo_t, CdioDestroyer>;

}  // namespace qm::audio
