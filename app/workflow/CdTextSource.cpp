/*
 * Turns the drive's CD-Text into album details. Fields splits the audio layer's NUL-separated
 * block, AlbumDepuisCdText keeps the TITLE and PERFORMER keys numbered 0 to 99, and CdTextSource
 * logs the search and marks the album's source.
 */
#include "app/workflow/CdTextSource.h"

#include "app/cddb/XmcdEntry.h"
#include "common/IntegerText.h"
#include "common/TextCodec.h"
#include "common/TextRules.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

constexpr int32_t kMaxTrack = 99;

// The NUL-separated strings of the audio layer's CD-Text, up to the empty one.
std::vector<std::string> Fields(const char* text) {
  std::vector<std::string> fields;
  while (*text != '\0') {
    fields.emplace_back(text);
    // Steps past the string and its NUL. The block ends at an empty string, that is, two NULs in a
    // row.
    text += fields.back().size() + 1;
  }
  return fields;
}

}  // namespace

bool AlbumDepuisCdText(const std::vector<std::string>& fields, cddb::Album& album) {
  std::u16string title;
  std::u16string performer;
  std::vector<std::u16string> tracks;
  for (const std::string& field : fields) {
    const size_t equals = field.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view key(field.data(), equals);
    const bool is_title = key.starts_with("TITLE");
    if (!is_title && !key.starts_with("PERFORMER")) continue;
    // The number follows the key's 5 or 9 letters: "TITLE3=Song" gives 3 and "PERFORMER0=Band"
    // gives 0.
    const std::optional<int32_t> n = ParseInt32(key.substr(is_title ? 5 : 9));
    if (!n || *n < 0 || *n > kMaxTrack) continue;
    const std::u16string value = Trim(text::DecodeUtf8(field.substr(equals + 1)));
    if (!is_title) {
      // Track performers (PERFORMERn with n above 0) are read but dropped.
      if (*n == 0) performer = value;
    } else if (*n == 0) {
      title = value;
    } else {
      // The track list grows to the highest number seen. With only TITLE3, it holds three entries,
      // the first two empty.
      if (tracks.size() < static_cast<size_t>(*n)) tracks.resize(static_cast<size_t>(*n));
      tracks[static_cast<size_t>(*n - 1)] = value;
    }
  }
  // A performer alone is not enough: with no title, the album is left as it was.
  if (title.empty() && tracks.empty()) return false;
  album.nom_album = title;
  album.artiste = performer;
  album.liste_pistes = std::move(tracks);
  album.genre.clear();
  album.date_edition.clear();
  album.compositeur.clear();
  return true;
}

bool CdTextSource::Rechercher(cddb::Album& album_en_cours) {
  log_.ajouter_log(u"Recherche dans le CD-Text du disque");
  const char* text =
      drive_ >= 0 ? BASS_CD_GetID(static_cast<DWORD>(drive_), BASS_CDID_TEXT) : nullptr;
  if (text == nullptr || !AlbumDepuisCdText(Fields(text), album_en_cours)) {
    log_.ajouter_log(u"Pas de CD-Text sur le disque");
    return false;
  }
  log_.ajouter_log(u"Album trouvé dans le CD-Text");
  album_en_cours.source = u"CD-Text du disque";
  cddb::LogAlbum(album_en_cours, log_);
  return true;
}

}  // namespace qm::workflow
