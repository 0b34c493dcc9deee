// libqm_paranoia.so: the paranoia reader of physical drives, the only part of the audio
// layer that links libcdio-paranoia, behind the module's one export.
#include <exception>

#include "platform/audio/ParanoiaModule.h"
#include "platform/audio/ParanoiaSectorReader.h"

extern "C" __attribute__((visibility("default"))) qm::audio::SectorReader* qm_paranoia_open(
    CdIo_t* cd, int retries) {
  try {
    return qm::audio::ParanoiaSectorReader::Open(qm::audio::CdioHandle(cd), retries).release();
  } catch (const std::exception&) {
    return nullptr;  // out of memory: the drive is closed and reported as not opened
  }
}
