#include "app/musicbrainz/DiscIdReply.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/TextCodec.h"

namespace qm::musicbrainz {
namespace {

using nlohmann::json;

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

const json& Array(const json& value, const char* key, size_t max_items) {
  if (!value.is_array()) throw Refused(std::string("champ \"") + key + "\" : liste attendue");
  if (value.size() > max_items) throw Refused(std::string("champ \"") + key + "\" : trop long");
  return value;
}

const json& Object(const json& value, const char* what) {
  if (!value.is_object()) throw Refused(std::string(what) + " : objet attendu");
  return value;
}

// A text field as the window may show it: bounded, control characters made spaces.
std::u16string Text(const json& value, const char* key) {
  if (!value.is_string()) throw Refused(std::string("champ \"") + key + "\" : texte attendu");
  const std::string& utf8 = value.get_ref<const std::string&>();
  if (utf8.size() > kMaxTextBytes) throw Refused(std::string("champ \"") + key + "\" : trop long");
  std::u16string text = text::DecodeUtf8(utf8);
  std::replace_if(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; }, u' ');
  return text;
}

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

std::u16string ArtistCredit(const json& release) {
  const auto it = release.find("artist-credit");
  if (it == release.end() || it->is_null()) return {};
  std::u16string credit;
  for (const json& part : Array(*it, "artist-credit", kMaxReleases)) {
    Object(part, "artist-credit");
    credit += Text(Member(part, "name"), "name") + OptionalText(part, "joinphrase");
  }
  return credit;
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
  if (discs == medium.end()) return false;
  for (const json& disc : Array(*discs, "discs", kMaxReleases)) {
    const json& id = Member(Object(disc, "discs"), "id");
    if (!id.is_string()) throw Refused("champ \"id\" d'un disque : texte attendu");
    if (id.get_ref<const std::string&>() == disc_id) return true;
  }
  return false;
}

// The medium's titles ordered by their positions, which must be 1 to n once each.
std::vector<std::u16string> Tracks(const json& medium) {
  const json& tracks = Array(Member(medium, "tracks"), "tracks", kMaxTracks);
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

// The release, when one of its media holds the disc; its own fields are checked
// whether it holds it or not.
std::optional<Release> ReadRelease(const json& value, std::string_view disc_id) {
  const json& object = Object(value, "release");
  const json& id = Member(object, "id");
  if (!id.is_string() || !IsMbid(id.get_ref<const std::string&>())) {
    throw Refused("champ \"id\" : identifiant MusicBrainz attendu");
  }
  Release release{id.get<std::string>(), Text(Member(object, "title"), "title"),
                  ArtistCredit(object), Year(OptionalText(object, "date")),
                  OptionalText(object, "country"), {}, {}};
  std::optional<Release> holding;
  for (const json& medium : Array(Member(object, "media"), "media", kMaxTracks)) {
    Object(medium, "media");
    const std::u16string format = OptionalText(medium, "format");
    std::vector<std::u16string> titles = Tracks(medium);
    const bool holds = HoldsDisc(medium, disc_id);
    if (holding || !holds) continue;
    release.format = format;
    release.pistes = std::move(titles);
    holding = release;
  }
  return holding;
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

}  // namespace

DiscIdReply LireReponseDiscId(std::string_view json_text, std::string_view disc_id) {
  DiscIdReply reply;
  try {
    const json document = Parse(json_text);
    const json& releases = Array(Member(Object(document, "document"), "releases"), "releases",
                                 kMaxReleases);
    for (const json& release : releases) {
      if (std::optional<Release> read = ReadRelease(release, disc_id)) {
        reply.releases.push_back(std::move(*read));
      }
    }
  } catch (const Refused& e) {
    reply.releases.clear();
    reply.refus = e.what();
  } catch (const json::exception& e) {
    reply.releases.clear();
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
