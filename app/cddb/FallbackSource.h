// Another source of an album's details, asked in turn when CDDB knows nothing of
// the disc and before the lookup gives up.
#pragma once

#include "app/cddb/Album.h"

namespace qm::cddb {

class FallbackSource {
 public:
  virtual ~FallbackSource() = default;
  // Fills `album_en_cours` and returns true when the source knows the disc; logs
  // what it asked and what it got.
  virtual bool Rechercher(Album& album_en_cours) = 0;
};

}  // namespace qm::cddb
