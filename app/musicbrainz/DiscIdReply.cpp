#include "app/musicbrainz/DiscIdReply.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/cddb/AlbumChooser.h"
#include "common/TextCodec.h"

namespace qm::musicbrainz {
namespace {

using nlohmann::json;
using cddb::kMaxChoices;

// Nesting deeper than the service's documents ever go.
constexpr int kMaxDepth = 16;

// Raised while reading a document that breaks a rule; the message is the reason.
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const json& Member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) throw Refused(std::string("champ \"") + key + "\" absent");
  return *it;
}

// A list of any length: the document's own bound limits it, and the reader looks at
// no more of it than it needs.
const json& List(const json& value, const char* key) {
  if (!value.is_array()) throw Refused(std::string("champ \"") + key + "\" : liste attendue");
  return value;
}

const json& Object(const json& value, const char* what) {
  if (!value.is_object()) throw Refused(std::string(what) + " : objet attendu");
  return value;
}

const std::string& Utf8(const json& value, const char* key) {
  if (!value.is_string()) throw Refused(std::string("champ \"") + key + "\" : texte attendu");
  return value.get_ref<const std::string&>();
}

// The first `max_bytes` bytes of UTF-8 text at most, ending before a character that
// would not fit whole.
std::string_view CutUtf8(std::string_view utf8, size_t max_bytes) {
  if (utf8.size() <= max_bytes) return utf8;
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return utf8.substr(0, end);
}

// A text as the window may show it: cut to the bound, control characters made spaces.
std::u16string Shown(std::string_view utf8) {
  std::u16string text = text::DecodeUtf8(CutUtf8(utf8, kMaxTextBytes));
  std::replace_if(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; }, u' ');
  return text;
}

std::u16string Text(const json& value, const char* key) { return Shown(Utf8(value, key)); }

// A field that the service may leave out or set to null.
std::u16string OptionalText(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? std::u16string() : Text(*it, key);
}

bool IsMbid(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Each name followed by its join phrase, read until the text is past its bound.
std::u16string ArtistCredit(const json& release) {
  const auto it = release.find("artist-credit");
  if (it == release.end() || it->is_null()) return {};
  std::string credit;
  for (const json& part : List(*it, "artist-credit")) {
    if (credit.size() > kMaxTextBytes) break;
    Object(part, "artist-credit");
    credit += Utf8(Member(part, "name"), "name");
    const auto joinphrase = part.find("joinphrase");
    if (joinphrase != part.end() && !joinphrase->is_null()) credit += Utf8(*joinphrase, "joinphrase");
  }
  return Shown(credit);
}

// The first four characters of "YYYY", "YYYY-MM" or "YYYY-MM-DD" when they are digits.
std::u16string Year(const std::u16string& date) {
  if (date.size() < 4) return {};
  for (size_t i = 0; i < 4; ++i) {
    if (date[i] < u'0' || date[i] > u'9') return {};
  }
  return date.substr(0, 4);
}

bool HoldsDisc(const json& medium, std::string_view disc_id) {
  const auto discs = medium.find("discs");
  if (discs == medium.end() || discs->is_null()) return false;
  for (const json& disc : List(*discs, "discs")) {
    const json& id = Member(Object(disc, "discs"), "id");
    if (!id.is_string()) throw Refused("champ \"id\" d'un disque : texte attendu");
    if (id.get_ref<const std::string&>() == disc_id) return true;
  }
  return false;
}

const json& TrackList(const json& holder) {
  const json& tracks = List(Member(holder, "tracks"), "tracks");
  if (tracks.size() > kMaxTracks) {
    throw Refused("champ \"tracks\" : " + std::to_string(tracks.size()) + " pistes, " +
                  std::to_string(kMaxTracks) + " au plus sur un disque");
  }
  return tracks;
}

// The medium's titles ordered by their positions, which must be 1 to n once each.
std::vector<std::u16string> Tracks(const json& medium) {
  const json& tracks = TrackList(medium);
  std::vector<std::u16string> titles(tracks.size());
  std::vector<bool> seen(tracks.size(), false);
  for (const json& track : tracks) {
    Object(track, "tracks");
    const json& position = Member(track, "position");
    if (!position.is_number_integer()) throw Refused("champ \"position\" : entier attendu");
    const auto n = position.get<int64_t>();
    if (n < 1 || n > static_cast<int64_t>(tracks.size()) || seen[static_cast<size_t>(n - 1)]) {
      throw Refused("champ \"position\" : " + std::to_string(n) + " hors rang ou répété");
    }
    seen[static_cast<size_t>(n - 1)] = true;
    titles[static_cast<size_t>(n - 1)] = Text(Member(track, "title"), "title");
  }
  return titles;
}

// The first of the release's media (within the chooser's bound) that holds the disc.
const json* MediumHolding(const json& release, std::string_view disc_id, size_t number,
                          std::vector<std::string>& remarques) {
  const json& media = List(Member(release, "media"), "media");
  if (media.size() > kMaxChoices) {
    remarques.push_back("l'édition n° " + std::to_string(number) + " a " +
                        std::to_string(media.size()) + " supports : seuls les " +
                        std::to_string(kMaxChoices) + " premiers sont lus");
  }
  for (size_t i = 0; i < std::min(media.size(), kMaxChoices); ++i) {
    if (HoldsDisc(Object(media[i], "media"), disc_id)) return &media[i];
  }
  return nullptr;
}

// The release (the `number`-th of the document) when one of its media holds the disc:
// only then are its fields and that medium's tracks read.
std::optional<Release> ReadRelease(const json& value, std::string_view disc_id, size_t number,
                                   std::vector<std::string>& remarques) {
  const json& object = Object(value, "release");
  const json* medium = MediumHolding(object, disc_id, number, remarques);
  if (medium == nullptr) return std::nullopt;
  const json& id = Member(object, "id");
  if (!id.is_string() || !IsMbid(id.get_ref<const std::string&>())) {
    throw Refused("champ \"id\" : identifiant MusicBrainz attendu");
  }
  return Release{id.get<std::string>(),          Text(Member(object, "title"), "title"),
                 ArtistCredit(object),           Year(OptionalText(object, "date")),
                 OptionalText(object, "country"), OptionalText(*medium, "format"),
                 Tracks(*medium)};
}

void ReadReleases(const json& releases, std::string_view disc_id, DiscIdReply& reply) {
  if (releases.size() > kMaxChoices) {
    reply.remarques.push_back(std::to_string(releases.size()) + " éditions : seules les " +
                              std::to_string(kMaxChoices) + " premières sont lues");
  }
  for (size_t i = 0; i < std::min(releases.size(), kMaxChoices); ++i) {
    if (std::optional<Release> read = ReadRelease(releases[i], disc_id, i + 1, reply.remarques)) {
      reply.releases.push_back(std::move(*read));
    }
  }
}

// A CD stub: the document itself holds the title, the artist and the tracks, in order.
FicheProvisoire ReadStub(const json& document) {
  FicheProvisoire stub{Text(Member(document, "title"), "title"), OptionalText(document, "artist"),
                       {}};
  for (const json& track : TrackList(document)) {
    stub.pistes.push_back(Text(Member(Object(track, "tracks"), "title"), "title"));
  }
  return stub;
}

json Parse(std::string_view text) {
  if (text.size() > kMaxDocumentBytes) throw Refused("document trop long");
  bool too_deep = false;
  const json::parser_callback_t depth_check = [&too_deep](int depth, json::parse_event_t,
                                                          json&) {
    too_deep = too_deep || depth > kMaxDepth;
    return !too_deep;
  };
  json document = json::parse(text.begin(), text.end(), depth_check, false);
  if (too_deep) throw Refused("imbrication trop profonde");
  if (document.is_discarded()) throw Refused("JSON mal formé");
  return document;
}

void Read(const json& document, std::string_view disc_id, DiscIdReply& reply) {
  Object(document, "document");
  const auto releases = document.find("releases");
  const bool stub = document.contains("tracks");
  if (releases == document.end() && !stub) throw Refused("champ \"releases\" absent");
  if (releases != document.end()) ReadReleases(List(*releases, "releases"), disc_id, reply);
  if (reply.releases.empty() && stub) reply.fiche_provisoire = ReadStub(document);
}

}  // namespace

DiscIdReply LireReponseDiscId(std::string_view json_text, std::string_view disc_id) {
  DiscIdReply reply;
  try {
    Read(Parse(json_text), disc_id, reply);
  } catch (const Refused& e) {
    reply = DiscIdReply{};
    reply.refus = e.what();
  } catch (const json::exception& e) {
    reply = DiscIdReply{};
    reply.refus = e.what();
  }
  return reply;
}

std::u16string LigneEdition(const Release& release) {
  std::u16string details;
  for (const std::u16string* part : {&release.pays, &release.annee, &release.format}) {
    if (part->empty()) continue;
    details += (details.empty() ? u"" : u", ") + *part;
  }
  std::u16string line = release.artiste + u" / " + release.titre;
  return details.empty() ? line : line + u" (" + details + u")";
}

}  // namespace qm::musicbrainz
