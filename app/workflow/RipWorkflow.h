// Step 2, "2> Ripper le CD": every track of the disc in the selected drive becomes
// Temp/Track<n>.mp3 through the engine and `lame`, with the track's and the disc's
// progress shown; the stop button ends it after the current block.
#pragma once

#include <string>
#include <vector>

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

// The encoder command line; the engine puts each track's output path in place of {o}.
inline constexpr char16_t kEncoderCommandLine[] = u"lame --alt-preset 320 -r - \"{o}\"";

// Temp/Track<n>.mp3 for track n, counted from 1.
std::u16string CheminPiste(const std::filesystem::path& chem_temporaire, int n);

// The audio tracks of the disc in the selected drive as grid rows, each "à ripper",
// titled as far as the album's titles go; nothing changes when the drive has none.
void MontrerPistesDuDisque(const WorkflowContext& ctx);

inline constexpr char16_t kAucunePisteLue[] =
    u"Aucune piste n'a pu être lue : vérifiez que le CD est dans le lecteur choisi.";

// The message at the end of a rip whose tracks `unreadable` (of `tracks`) made no file.
std::u16string MessagePistesIllisibles(const std::vector<int>& unreadable, size_t tracks);

// True when the rip ran to its end (not refused, not stopped). A track that made no
// file is named in a message and marked in the grid; the send button is enabled when
// the rip holds a track to send.
bool btn_rip_cdClick(const WorkflowContext& ctx, void* window);

// Opens the selected drive's tray when the eject box is checked: at the end of the rip,
// or after the verification when the disc stayed in for its second read.
void EjecterSiDemande(const WorkflowContext& ctx);

// Both stop buttons: asks a running rip and a running send to stop. The interrupted
// handler finishes the work when control comes back to it.
void btn_stopClick(const WorkflowContext& ctx);

}  // namespace qm::workflow
