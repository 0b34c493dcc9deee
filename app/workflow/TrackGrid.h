// The rules of the track grid (`afficher_liste_pistes`): row 0 holds "N°" and
// "Titre"; row r holds the number r and the title of the r-th ripped track: the
// looked-up title of its place on the disc when the lookup found one, else the track
// file's name. The grid gets one row per ripped file (data tracks are never ripped);
// with no file the rows under the header are blanked and kept.
#pragma once

#include <string>
#include <vector>

#include "app/cddb/Album.h"

namespace qm::workflow {

struct LigneGrille {
  std::u16string numero;
  std::u16string titre;
};

struct GrilleDePistes {
  int row_count = 1;               // header row included
  std::vector<LigneGrille> lignes;  // rows 1 .. row_count - 1; blank ones stay empty
  // False for the rows shown before and during a rip: the grid the rip's end rebuilds
  // is the one whose titles the operator edits and the send reads.
  bool titres_modifiables = true;
};

inline constexpr char16_t kGridNumberHeader[] = u"N°";
inline constexpr char16_t kGridTitleHeader[] = u"Titre";

// The grid that `afficher_liste_pistes` makes of the album, from a grid that had
// `current_row_count` rows (header included).
GrilleDePistes afficher_liste_pistes(const cddb::Album& album, int current_row_count);

// True when a row's title is no real title: blank, or still the name of the track's
// file that the grid shows when no lookup named the track.
bool TitreProvisoire(const std::u16string& titre, const std::u16string& fichier);

}  // namespace qm::workflow
