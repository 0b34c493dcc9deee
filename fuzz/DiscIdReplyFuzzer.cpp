// The MusicBrainz disc id answer on any document: it is read or refused as a whole
// with a reason, what is read keeps every bound (release count, track count, text
// lengths, no control characters, identifiers shaped as UUIDs), a CD stub only when no
// release was read, and the releases read, written back as a plain answer, read back the
// same (each field from its own member, the tracks in the order of their positions).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cddb/AlbumChooser.h"
#include "app/musicbrainz/DiscIdReply.h"
#include "common/TextCodec.h"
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

// The answer that reads as `releases`, the artist credit written as one name; nothing
// when a text no longer fits kMaxTextBytes once written as UTF-8 (an invalid byte read
// as U+FFFD takes three).
std::optional<std::string> Written(const std::vector<Release>& releases) {
  bool fits = true;
  const auto utf8 = [&fits](const std::u16string& text) {
    std::string bytes = qm::text::EncodeUtf8(text);
    fits = fits && bytes.size() <= kMaxTextBytes;
    return bytes;
  };
  nlohmann::json list = nlohmann::json::array();
  for (const Release& r : releases) {
    nlohmann::json tracks = nlohmann::json::array();
    // Written last to first: the positions, not the order, must decide.
    for (size_t i = r.pistes.size(); i-- > 0;) {
      tracks.push_back({{"position", i + 1}, {"title", utf8(r.pistes[i])}});
    }
    list.push_back({{"id", r.mbid},
                    {"title", utf8(r.titre)},
                    {"artist-credit", {{{"name", utf8(r.artiste)}, {"joinphrase", ""}}}},
                    {"date", r.annee.empty() ? nlohmann::json() : nlohmann::json(utf8(r.annee) + "-01-01")},
                    {"country", utf8(r.pays)},
                    {"media", {{{"format", utf8(r.format)},
                                {"discs", {{{"id", std::string(kDiscId)}}}},
                                {"tracks", tracks}}}}});
  }
  if (!fits) return std::nullopt;
  return nlohmann::json{{"releases", list}}.dump();
}

bool Same(const std::vector<Release>& a, const std::vector<Release>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].mbid != b[i].mbid || a[i].titre != b[i].titre || a[i].artiste != b[i].artiste ||
        a[i].annee != b[i].annee || a[i].pays != b[i].pays || a[i].format != b[i].format ||
        a[i].pistes != b[i].pistes) {
      return false;
    }
  }
  return true;
}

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
  }
  // Read as they are, then with each text marked by its field's letter, so that two
  // fields that hold the same text still have to come from their own members.
  std::vector<Release> marked = reply.releases;
  for (Release& r : marked) {
    r.titre = u"T" + r.titre, r.artiste = u"A" + r.artiste, r.pays = u"P" + r.pays;
    r.format = u"F" + r.format;
    for (std::u16string& title : r.pistes) title = u"t" + title;
  }
  const std::vector<Release>* const versions[] = {&reply.releases, &marked};
  for (const std::vector<Release>* releases : versions) {
    const std::optional<std::string> written = Written(*releases);
    if (!written) continue;
    const DiscIdReply again = LireReponseDiscId(*written, kDiscId);
    FUZZ_CHECK(again.refus.empty());
    FUZZ_CHECK(Same(again.releases, *releases));
  }
  return 0;
}
