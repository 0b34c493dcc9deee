// The disc's CD-Text (a disc image's CUE TITLE and PERFORMER lines count as such) as a
// source of album details: the album's title and performer and the track titles.
#pragma once

#include <string>
#include <vector>

#include "app/catalogue/WindowPorts.h"
#include "app/cddb/FallbackSource.h"

namespace qm::workflow {

// Fills the album from CD-Text fields ("TITLE0=...", "PERFORMER0=...", "TITLEn=..."
// for track n), genre and year emptied; false, the album untouched, when they hold
// no title.
bool AlbumDepuisCdText(const std::vector<std::string>& fields, cddb::Album& album);

class CdTextSource : public cddb::FallbackSource {
 public:
  CdTextSource(catalogue::Journal& log, int drive) : log_(log), drive_(drive) {}
  bool Rechercher(cddb::Album& album_en_cours) override;

 private:
  catalogue::Journal& log_;
  int drive_;  // -1: no drive
};

}  // namespace qm::workflow
