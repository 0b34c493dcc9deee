// `analyser_fiche_cddb`: reads an xmcd entry (the reply to a CDDB "read") into the
// album being processed. The entry is read line by line as "KEYWORD=value"; a keyword
// repeated on several lines (the format's way of carrying a long value) has its values
// joined in file order before anything is taken from it, and then its escapes "\\",
// "\n" and "\t" become a backslash, a newline and a tab. Titles come from TTITLE0,
// TTITLE1, ... up to the first missing number (at most 999); the artist and album from
// DTITLE ("artist / album", cut at the first " / "; without it the artist is the
// album's title), the genre from DGENRE, the year from DYEAR. A keyword the entry lacks
// leaves its field as it was; the composer is always emptied.
#pragma once

#include <string>

#include "app/catalogue/WindowPorts.h"
#include "app/cddb/Album.h"

namespace qm::cddb {

inline constexpr int kMaxTitles = 999;

void analyser_fiche_cddb(const std::u16string& entry, Album& album, catalogue::Journal& journal);

// Logs the album's genre, artist, name, year and titles, as after reading an entry.
void LogAlbum(const Album& album, catalogue::Journal& journal);

}  // namespace qm::cddb
