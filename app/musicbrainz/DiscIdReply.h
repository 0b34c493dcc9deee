// The MusicBrainz web service's answer to a disc id lookup (a JSON document), read
// into the releases that hold the disc, or into the CD stub that the service answers
// for a disc it knows only as such. Nothing in it is trusted. Only what the program
// takes is held to the bounds: the release and the medium that hold the disc (at most
// 99 tracks, positions 1 to n once each, texts cut to kMaxTextBytes) or the stub; the
// other releases and media are only searched for the disc, so a medium without a
// tracklist (a DVD beside the CD) or with oversized fields does not matter. A document
// that breaks a rule where it matters is refused as a whole, with the reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::musicbrainz {

struct Release {
  std::string mbid;           // the release's MusicBrainz identifier (checked: a UUID)
  std::u16string titre;
  std::u16string artiste;     // the artist credit: each name followed by its join phrase
  std::u16string annee;       // the year of the release date; empty when it has none
  std::u16string pays;        // empty when the service gives none
  std::u16string format;      // of the medium that holds the disc ("CD", ...)
  std::vector<std::u16string> pistes;  // titles of that medium, in disc order
};

// A CD stub: the provisional entry ("fiche provisoire") someone typed for a disc that
// no release holds: a title, an artist and the track titles, nothing more.
struct FicheProvisoire {
  std::u16string titre;
  std::u16string artiste;              // empty when the stub names none
  std::vector<std::u16string> pistes;  // in disc order
};

struct DiscIdReply {
  std::vector<Release> releases;  // only those with a medium that holds the disc
  // The document is a CD stub (read only when no release holds the disc).
  std::optional<FicheProvisoire> fiche_provisoire;
  // What was left unread because it went past a bound, one line each, for the log.
  std::vector<std::string> remarques;
  std::string refus;  // set when the document was refused; nothing else is then read
};

// Bounds of what is read.
inline constexpr size_t kMaxDocumentBytes = size_t{4} << 20;
inline constexpr size_t kMaxTextBytes = 1000;  // a longer text is cut to this
inline constexpr size_t kMaxTracks = 99;

DiscIdReply LireReponseDiscId(std::string_view json, std::string_view disc_id);

// The chooser's line for a release: "artist / title (country, year, format)", the
// parts the service did not give left out.
std::u16string LigneEdition(const Release& release);

}  // namespace qm::musicbrainz
