// The audio layer's set-up before each use of the drive (`initialiser_audio`) and
// the texts of the start of a scan or a rip.
#pragma once

#include "app/workflow/Dialogs.h"

namespace qm::workflow {

inline constexpr char16_t kWrongAudioVersionMessage[] =
    u"Une version incorrecte de BASS.DLL a été chargé.";
inline constexpr char16_t kAudioInitMessage[] = u"Error initializing audio!";
inline constexpr char16_t kEngineMissingMessage[] = u"Error loading DiscGrab.dll!";

// Checks the audio layer's version (a wrong series ends the process after its
// message) and initialises it; a failed initialisation is shown and the caller goes on.
void initialiser_audio(Dialogs& dialogs, void* window);

}  // namespace qm::workflow
