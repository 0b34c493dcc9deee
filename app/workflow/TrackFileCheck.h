// Whether a ripped track's MP3 file holds the whole track: its samples (counted from
// its frames) against the track's on the disc. The encoder adds a delay and pads the
// last frame, so a whole file holds at least the track's samples; a file more than two
// frames short was cut off (the encoder stopped: a full disk, a crash).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::workflow {

enum class FichierPiste {
  kEntier,     // the whole track, or a track whose length is not known
  kIncomplet,  // frames are missing at its end
  kAbsent,     // no file, or an empty one
};

// Samples the tolerance allows a file to lack: two MPEG-1 layer III frames.
inline constexpr uint64_t kToleranceEchantillons = 2 * 1152;

// `echantillons_piste`: the track's samples per channel on the disc (0: not known).
FichierPiste ExaminerFichierPiste(const std::filesystem::path& file, uint64_t echantillons_piste);

// The end of a rip whose tracks `incompletes` are cut short, and the question before a
// send that leaves them out.
std::u16string MessagePistesIncompletes(const std::vector<int>& incompletes);
std::u16string QuestionPistesIncompletes(const std::vector<int>& incompletes);

}  // namespace qm::workflow
