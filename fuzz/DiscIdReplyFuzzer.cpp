// The MusicBrainz disc id answer on any document: it is read or refused as a whole
// with a reason, and what is read keeps every bound (release count, track count, text
// lengths, no control characters, identifiers shaped as UUIDs), a CD stub only when no
// release was read.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/cddb/AlbumChooser.h"
#include "app/musicbrainz/DiscIdReply.h"
#include "fuzz/FuzzCheck.h"

using namespace qm::musicbrainz;

namespace {

// The disc the seed documents hold.
constexpr std::string_view kDiscId = "vui2Pli1.z4qPJul4gKWGQ1P9Ts-";

bool IsUuid(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? id[i] != '-' : !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
  }
  return true;
}

bool Printable(const std::u16string& text) {
  return std::none_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

// A text read from the document: at most kMaxTextBytes of UTF-8, so at most as many
// UTF-16 units, shown on one line.
bool Shown(const std::u16string& text) { return text.size() <= kMaxTextBytes && Printable(text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DiscIdReply reply = LireReponseDiscId(std::string_view(reinterpret_cast<const char*>(data), size), kDiscId);
  if (!reply.refus.empty()) {
    FUZZ_CHECK(reply.releases.empty() && !reply.fiche_provisoire && reply.remarques.empty());
    return 0;
  }
  if (reply.fiche_provisoire) {
    const FicheProvisoire& stub = *reply.fiche_provisoire;
    FUZZ_CHECK(reply.releases.empty());
    FUZZ_CHECK(stub.pistes.size() <= kMaxTracks);
    FUZZ_CHECK(Shown(stub.titre) && Shown(stub.artiste));
    for (const std::u16string& title : stub.pistes) FUZZ_CHECK(Shown(title));
  }
  FUZZ_CHECK(reply.releases.size() <= qm::cddb::kMaxChoices);
  for (const Release& release : reply.releases) {
    FUZZ_CHECK(IsUuid(release.mbid));
    FUZZ_CHECK(release.pistes.size() <= kMaxTracks);
    for (const std::u16string* text : {&release.titre, &release.annee, &release.pays, &release.format}) {
      FUZZ_CHECK(Shown(*text));
    }
    for (const std::u16string& title : release.pistes) FUZZ_CHECK(Shown(title));
    FUZZ_CHECK(Shown(release.artiste));
    FUZZ_CHECK(release.annee.empty() || release.annee.size() == 4);
    FUZZ_CHECK(!LigneEdition(release).empty());
  }
  return 0;
}
