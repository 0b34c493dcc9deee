// The status bar at the end of a complete rip, true to what was read: the tracks that
// made a file, the time, the speed over the audio actually read (none when nothing was
// read), and the tracks that made no file, named.
#pragma once

#include <string>
#include <vector>

namespace qm::workflow {

struct FinDeRip {
  std::vector<double> durees;     // per grid row (audio track), its length in seconds
  std::vector<int> sans_fichier;  // the rows (from 1) whose track made no file
  double ecoule = 0;              // seconds since the rip began
};

// "Rip terminé : 3 piste(s) en 00:06, ×5,0" when every track made its file;
// "Rip terminé : 2 piste(s) ripée(s) sur 3 en 00:06, ×3,3 — échec : piste(s) 2" when
// some did not; "Rip terminé : aucune piste ripée sur 3 en 00:01 — échec : piste(s) 1, 2, 3"
// when none did; "Rip terminé : aucune piste audio n'a été lue" without any track.
std::u16string TexteRipTermine(const FinDeRip& fin);

}  // namespace qm::workflow
