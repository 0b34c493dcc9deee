// The MusicBrainz web service's answer to a disc id lookup (a JSON document), read
// into the releases that hold the disc. Nothing in it is trusted: every field used
// is checked for its type and size, and a document that breaks a rule is refused as
// a whole, with the reason.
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

struct DiscIdReply {
  std::vector<Release> releases;  // only those with a medium that holds the disc
  std::string refus;              // set when the document was refused; releases then empty
};

// Bounds of an acceptable document.
inline constexpr size_t kMaxDocumentBytes = size_t{4} << 20;
inline constexpr size_t kMaxTextBytes = 1000;
inline constexpr size_t kMaxReleases = 500;
inline constexpr size_t kMaxTracks = 99;

DiscIdReply LireReponseDiscId(std::string_view json, std::string_view disc_id);

// The chooser's line for a release: "artist / title (country, year, format)", the
// parts the service did not give left out.
std::u16string LigneEdition(const Release& release);

}  // namespace qm::musicbrainz
