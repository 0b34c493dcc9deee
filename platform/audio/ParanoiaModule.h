// Physical drives are read through libcdio-paranoia. It lives with its reader
// (ParanoiaSectorReader) in the module libqm_paranoia.so beside libqm_platform.so,
// loaded on the first read of a physical drive: a start, or a rip of a disc image,
// never loads it.
#pragma once

#include <memory>

#include "platform/audio/CdioHandle.h"
#include "platform/audio/SectorReader.h"

namespace qm::audio {

// The drive's paranoia reader; nullptr when the module cannot be loaded or paranoia
// cannot be set up on the drive.
std::unique_ptr<SectorReader> OpenParanoiaReader(CdioHandle cd, int retries);

// The module's one export, by this name: it takes the drive's handle in every case and
// returns nullptr where OpenParanoiaReader does.
using OpenParanoiaFn = SectorReader* (*)(CdIo_t* cd, int retries);
inline constexpr char kOpenParanoia[] = "qm_paranoia_open";

}  // namespace qm::audio
