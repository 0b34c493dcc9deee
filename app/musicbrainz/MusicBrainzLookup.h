// The MusicBrainz web service as a source of album details: the disc id is looked up
// ("<base>/ws/2/discid/<id>?inc=artist-credits+recordings&fmt=json"), one release fills
// the album as an xmcd entry would (genre left empty), several go to the album
// chooser. When no release holds the disc, the CD stub the service may answer instead
// (a provisional entry: title, artist, track titles) fills it, logged as such. The
// requests name the program in their User-Agent and keep to the service's spacing of
// one request per second. The release taken is remembered so that its front cover can
// be fetched afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/RequestSpacing.h"
#include "app/catalogue/Transport.h"
#include "app/cddb/AlbumChooser.h"
#include "app/cddb/FallbackSource.h"
#include "app/musicbrainz/DiscIdReply.h"

namespace qm::musicbrainz {

inline constexpr char16_t kRefusedReplyMessage[] = u"Réponse de MusicBrainz refusée : ";
// Followed by what was left unread of an answer otherwise read.
inline constexpr char16_t kPartlyReadReplyMessage[] = u"Réponse de MusicBrainz lue en partie : ";
inline constexpr char16_t kStubFoundMessage[] =
    u"Album trouvé (fiche provisoire de MusicBrainz : titre, artiste et titres des pistes "
    u"seulement)";

// The spacing the program keeps for the MusicBrainz service, shared by every lookup.
catalogue::RequestSpacing& EspacementMusicBrainz();

// "User-Agent: QuavermillRipper/<version> ( <contact> )", the form the service asks for.
std::string EnTeteUserAgent(const std::string& version, const std::string& contact);

class MusicBrainzLookup : public cddb::FallbackSource {
 public:
  // `base`: serveur_musicbrainz_ws; `disc_id`: the disc's MusicBrainz id (empty when
  // it could not be read: the service is then not asked).
  MusicBrainzLookup(catalogue::Transport& transport, cddb::AlbumChooser& chooser,
                    catalogue::RequestSpacing& spacing, std::string base, std::string disc_id,
                    std::string user_agent);

  bool Rechercher(cddb::Album& album_en_cours) override;

  // The MusicBrainz identifier of the release that filled the album, if one did.
  const std::optional<std::string>& EditionRetenue() const { return edition_; }

 private:
  std::optional<std::string> Ask();
  // The release to take: the only one, or the operator's choice; nothing when there
  // is none or the operator cancelled.
  std::optional<size_t> Choose(const std::vector<Release>& releases);
  // Fills the album with the release chosen among `releases` (not empty).
  bool TakeRelease(const std::vector<Release>& releases, cddb::Album& album_en_cours);

  catalogue::Transport& transport_;
  cddb::AlbumChooser& chooser_;
  catalogue::RequestSpacing& spacing_;
  std::string base_;
  std::string disc_id_;
  std::string user_agent_;
  std::optional<std::string> edition_;
};

}  // namespace qm::musicbrainz
