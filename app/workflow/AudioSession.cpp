/*
 * Checks that the high 16 bits of the audio library's version match the expected series, then
 * initialises device -1 at 44100 Hz tied to the given window.
 */
#include "app/workflow/AudioSession.h"

#include <cstdlib>

#include "platform/audio.h"

namespace qm::workflow {

void initialiser_audio(Dialogs& dialogs, void* window) {
  if ((BASS_GetVersion() >> 16) != 0x0204) {
    dialogs.ShowError(kWrongAudioVersionMessage);
    std::_Exit(EXIT_FAILURE);
  }
  if (!BASS_Init(-1, 44100, 0, window, nullptr)) dialogs.ShowMessage(kAudioInitMessage);
}

}  // namespace qm::workflow
