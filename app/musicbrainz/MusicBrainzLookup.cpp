/*
 * Fills the current album from MusicBrainz for one disc id. Rechercher checks the id, Ask sends
 * the spaced and logged request, and LireReponseDiscId reads the document; a refusal or remarks
 * are logged. A release holding the disc is then taken through Choose and TakeRelease, or else a
 * CD stub fills the album. Both paths go through a FillAlbum overload, set the source and log the
 * album, and only a taken release is remembered in edition_ for the cover lookup.
 */
#include "app/musicbrainz/MusicBrainzLookup.h"

#include <algorithm>

#include "app/cddb/XmcdEntry.h"
#include "app/musicbrainz/DiscIdReply.h"
#include "app/musicbrainz/LoggedRequest.h"
#include "common/TextCodec.h"

namespace qm::musicbrainz {
namespace {

// One request per second, as the header states for the service.
constexpr std::chrono::milliseconds kServiceSpacing{1000};

// Genre and composer are cleared because a release supplies neither, so the previous disc's values
// do not linger.
void FillAlbum(const Release& release, cddb::Album& album) {
  album.liste_pistes = release.pistes;
  album.artiste = release.artiste;
  album.nom_album = release.titre;
  album.date_edition = release.annee;
  album.genre.clear();
  album.compositeur.clear();
}

// A stub has no year: the previous disc's is not kept either.
void FillAlbum(const FicheProvisoire& stub, cddb::Album& album) {
  album.liste_pistes = stub.pistes;
  album.artiste = stub.artiste;
  album.nom_album = stub.titre;
  album.date_edition.clear();
  album.genre.clear();
  album.compositeur.clear();
}

}  // namespace

catalogue::RequestSpacing& EspacementMusicBrainz() {
  // A function-local static built on the first call, so every lookup given this object waits on
  // the same spacing.
  static catalogue::RequestSpacing spacing(kServiceSpacing, catalogue::SystemRequestClock());
  return spacing;
}

std::string EnTeteUserAgent(const std::string& version, const std::string& contact) {
  // E.g. version "2.0" and contact "x\ny" give "User-Agent: QuavermillRipper/2.0 ( x y )" once the
  // control character is replaced.
  std::string header = "User-Agent: QuavermillRipper/" + version + " ( " + contact + " )";
  // A control character from the settings would end the header line early.
  std::replace_if(header.begin(), header.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
  return header;
}

MusicBrainzLookup::MusicBrainzLookup(catalogue::Transport& transport, cddb::AlbumChooser& chooser,
                                     catalogue::RequestSpacing& spacing, std::string base,
                                     std::string disc_id, std::string user_agent)
    : transport_(transport),
      chooser_(chooser),
      spacing_(spacing),
      base_(std::move(base)),
      disc_id_(std::move(disc_id)),
      user_agent_(std::move(user_agent)) {}

// The document of a 200 answer; nothing (logged) otherwise.
std::optional<std::string> MusicBrainzLookup::Ask() {
  catalogue::Journal& log = transport_.Log();
  const std::string url =
      base_ + "/ws/2/discid/" + disc_id_ + "?inc=artist-credits+recordings&fmt=json";
  std::optional<catalogue::ServiceReply> reply =
      DemanderAuService(transport_, base_, {url, {user_agent_}, &spacing_, kMaxDocumentBytes});
  if (!reply) return std::nullopt;
  if (reply->status == 200) return std::move(reply->body);
  // Every status other than 200 and 404 is logged as the server being unavailable.
  log.ajouter_log(reply->status == 404 ? u"Aucun album ne correspond" : u"Serveur indisponible");
  return std::nullopt;
}

std::optional<size_t> MusicBrainzLookup::Choose(const std::vector<Release>& releases) {
  catalogue::Journal& log = transport_.Log();
  // A single release is taken without asking the chooser.
  if (releases.size() == 1) {
    log.ajouter_log(u"Album trouvé");
    return 0;
  }
  log.ajouter_log(u"Plusieurs albums trouvés");
  std::vector<std::u16string> lines;
  for (const Release& release : releases) lines.push_back(LigneEdition(release));
  const int index = chooser_.ChoisirAlbum(lines);
  // A negative or out-of-range index counts as a cancel, so nothing is filled.
  if (index < 0 || static_cast<size_t>(index) >= lines.size()) return std::nullopt;
  return static_cast<size_t>(index);
}

bool MusicBrainzLookup::Rechercher(cddb::Album& album_en_cours) {
  catalogue::Journal& log = transport_.Log();
  log.ajouter_log(u"Recherche sur le service web MusicBrainz");
  // With no readable disc id, no request is sent at all.
  if (disc_id_.empty()) {
    log.ajouter_log(u"Identifiant MusicBrainz du disque illisible");
    return false;
  }
  const std::optional<std::string> document = Ask();
  if (!document) return false;
  const DiscIdReply read = LireReponseDiscId(*document, disc_id_);
  // On a refusal, the album is left untouched.
  if (!read.refus.empty()) {
    log.ajouter_log(kRefusedReplyMessage + text::DecodeUtf8(read.refus));
    return false;
  }
  for (const std::string& remarque : read.remarques) {
    log.ajouter_log(kPartlyReadReplyMessage + text::DecodeUtf8(remarque));
  }
  // Releases come first; the stub is used only when none holds the disc.
  if (!read.releases.empty()) return TakeRelease(read.releases, album_en_cours);
  if (read.fiche_provisoire) {
    log.ajouter_log(kStubFoundMessage);
    FillAlbum(*read.fiche_provisoire, album_en_cours);
    // A stub has no release identifier, so the source names the disc id and edition_ is not set.
    album_en_cours.source =
        u"MusicBrainz, fiche provisoire du disque " + text::DecodeUtf8(disc_id_);
    cddb::LogAlbum(album_en_cours, log);
    return true;
  }
  log.ajouter_log(u"Aucun album ne correspond");
  return false;
}

bool MusicBrainzLookup::TakeRelease(const std::vector<Release>& releases,
                                    cddb::Album& album_en_cours) {
  const std::optional<size_t> chosen = Choose(releases);
  if (!chosen) return false;
  FillAlbum(releases[*chosen], album_en_cours);
  album_en_cours.source = u"MusicBrainz, édition " + text::DecodeUtf8(releases[*chosen].mbid);
  cddb::LogAlbum(album_en_cours, transport_.Log());
  // Set only after the album is filled, so a cancel leaves any earlier value in place.
  edition_ = releases[*chosen].mbid;
  return true;
}

}  // namespace qm::musicbrainz
