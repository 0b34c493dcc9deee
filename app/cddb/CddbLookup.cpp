/*
 * Looks up a disc's track titles on CDDB servers: first freedb, then the configured musicbrainz
 * gateway, then each fallback source in order until one succeeds. Each server gets one request
 * through the transport, and both the request and the reply are logged. The reply's three-digit
 * status decides the next step: 200 reads the single match, 210 and 211 let the operator pick one
 * of several matches, and anything else ends that source. Reading a match sends a second "cddb
 * read" request to the same server and parses the entry into the album. The album's source is set
 * only when a CDDB server succeeds.
 */
#include "app/cddb/CddbLookup.h"

#include <algorithm>

#include "app/cddb/CddbRequest.h"
#include "app/cddb/CddbSettings.h"
#include "app/cddb/XmcdEntry.h"
#include "common/IntegerText.h"
#include "common/TextCodec.h"
#include "common/TextRules.h"

namespace qm::cddb {
namespace {

// The word of `line` that ends at its `index`-th space (0: the category, 1: the disc
// identifier); empty when the line has too few spaces before it.
std::u16string_view Word(std::u16string_view line, int index) {
  // Example: for "rock abc123 Some Title", index 0 gives "rock" and index 1 gives "abc123".
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t space = line.find(u' ', start);
    if (space == std::u16string_view::npos) return {};
    start = space + 1;
  }
  const size_t end = line.find(u' ', start);
  if (end == std::u16string_view::npos)
    return index == 0 ? std::u16string_view() : line.substr(start);
  return line.substr(start, end - start);
}

// The status: the reply's first three characters as a whole number.
int32_t StatusOf(const std::u16string& reply) {
  // A reply shorter than three characters yields a shorter prefix.
  const std::u16string first = reply.substr(0, 3);
  bool ascii = true;
  // Non-ASCII characters are not parsed and fall through to the error below.
  for (const char16_t c : first) ascii = ascii && c < 0x80;
  const std::optional<int32_t> status =
      ascii ? ParseInt32(std::string(first.begin(), first.end())) : std::nullopt;
  if (!status) {
    // Query catches this error and skips the server with an "unreadable reply" line.
    throw CddbReplyError(NotAnIntegerMessage(text::EncodeUtf8(first)));
  }
  return *status;
}

// A 500 reply that names the developer or the e-mail address: the hello was refused.
bool RefusesTheHello(int32_t status, std::u16string_view remainder) {
  if (status != 500) return false;
  // Compared in lower case, so any capitalisation of these words matches.
  const std::string text = AsciiLower(text::EncodeUtf8(remainder));
  return text.find("developer") != std::string::npos || text.find("email") != std::string::npos ||
         text.find("e-mail") != std::string::npos;
}

}  // namespace

CddbLookup::CddbLookup(catalogue::Transport& transport, AlbumChooser& chooser,
                       catalogue::MessageBoxes& messages, std::vector<FallbackSource*> fallbacks)
    : transport_(transport), chooser_(chooser), messages_(messages),
      fallbacks_(std::move(fallbacks)) {}

std::u16string LigneSourceIgnoree(const catalogue::Transport& transport, const std::string& base) {
  const catalogue::EchecUnique& echec = transport.DernierEchec();
  const std::u16string server = text::DecodeWindows1252(base);
  // An unreachable server gets its own line; any other failure shows the transport's reason.
  if (echec.injoignable) return kUnreachableMessage + server;
  return u"Serveur ignoré après un essai (" + echec.raison + u") : " + server;
}

std::optional<std::u16string> CddbLookup::Ask(const Server& server, const std::string& command) {
  const std::string url = CddbUrl(server.base, command, server.hello);
  catalogue::Journal& log = transport_.Log();
  log.ajouter_log(u"Requete : " + text::DecodeWindows1252(url));
  const std::optional<std::u16string> reply =
      transport_.requete_url_une_fois(url, IsCddbReplySentAsServerError);
  if (!reply) {
    log.ajouter_log(LigneSourceIgnoree(transport_, server.base));
    return std::nullopt;
  }
  log.ajouter_log(u"Retour : " + *reply);
  return reply;
}

bool CddbLookup::Query(const Server& server, const std::string& command, Album& album_en_cours) {
  const std::optional<std::u16string> reply = Ask(server, command);
  if (!reply) return false;
  try {
    // Both an unknown disc and a failed read return false, so the caller moves on to the next
    // source.
    if (!Process(*reply, server, album_en_cours)) return false;
    album_en_cours.source = u"CDDB, " + text::DecodeUtf8(server.base);
    return true;
  } catch (const CddbReplyError& unreadable) {
    transport_.Log().ajouter_log(kUnreadableReplyMessage + text::DecodeUtf8(unreadable.what()) +
                                 u") : " + text::DecodeWindows1252(server.base));
    return false;
  }
}

bool CddbLookup::rechercher_album_cddb(const std::string& identification, Album& album_en_cours) {
  // Example: an identification of "a1b2 3 150" becomes "cddb+query+a1b2+3+150".
  std::string command = "cddb+query+" + identification;
  std::replace(command.begin(), command.end(), ' ', '+');
  const CddbSettings settings = LireReglagesCddb(transport_.ConfigIni());
  const std::string hello = CddbHello(settings.utilisateur);
  catalogue::Journal& log = transport_.Log();
  // Cleared first, so every path that finds nothing leaves the source empty.
  album_en_cours.source.clear();  // until a source knows the disc
  log.ajouter_log(u"Recherche sur freedb");
  if (Query({settings.freedb, hello}, command, album_en_cours)) return true;
  // Without a gateway address, that step is only reported and then skipped.
  if (settings.musicbrainz.empty()) {
    log.ajouter_log(kGatewayNotSetMessage);
  } else {
    log.ajouter_log(u"Recherche sur musicbrainz");
    if (Query({settings.musicbrainz, hello}, command, album_en_cours)) return true;
  }
  // Fallbacks are tried in the order given; the first that finds the disc ends the search.
  for (FallbackSource* fallback : fallbacks_) {
    if (fallback->Rechercher(album_en_cours)) return true;
  }
  log.ajouter_log(u"Aucun autre moteur de recherche, impossible de trouver le nom des pistes.");
  messages_.ShowMessage(kNothingFoundMessage);
  return false;
}

bool CddbLookup::traiter_reponse_cddb(const std::u16string& reponse, const std::string& base,
                                      Album& album_en_cours) {
  // Builds the hello from the current settings, just as the full search does.
  const std::string hello = CddbHello(LireReglagesCddb(transport_.ConfigIni()).utilisateur);
  return Process(reponse, {base, hello}, album_en_cours);
}

bool CddbLookup::Process(const std::u16string& reponse, const Server& server,
                         Album& album_en_cours) {
  const int32_t status = StatusOf(reponse);
  // A reply as short as "5" has a status and an empty remainder.
  const std::u16string remainder =
      Trim(std::u16string_view(reponse).substr(std::min<size_t>(3, reponse.size())));
  catalogue::Journal& log = transport_.Log();
  switch (status) {
    case 200:
      log.ajouter_log(u"Album trouvé");
      return ReadEntry(server, remainder, album_en_cours);
    case 202:
      log.ajouter_log(u"Aucun album ne correspond");
      return false;
    case 210:
    case 211: {
      log.ajouter_log(u"Plusieurs albums trouvés");
      // The chooser sees the cleaned titles, while the raw lines keep the category and disc
      // identifier that the read needs.
      const int chosen = chooser_.ChoisirAlbum(ListerAlbums(remainder));
      const std::vector<std::u16string> lines = SplitLines(remainder);
      if (chosen < 0 || static_cast<size_t>(chosen) + 1 >= lines.size()) return false;
      return ReadEntry(server, lines[static_cast<size_t>(chosen) + 1], album_en_cours);
    }
    default:
      // An extra log line explains that the hello was refused, followed by the usual "unavailable"
      // line.
      if (RefusesTheHello(status, remainder)) log.ajouter_log(kUnregisteredHelloMessage);
      log.ajouter_log(u"Serveur indisponible");
      return false;
  }
}

bool CddbLookup::ReadEntry(const Server& server, std::u16string_view line,
                           Album& album_en_cours) {
  const std::string command =
      "cddb+read+" + text::EncodeUtf8(Word(line, 0)) + "+" + text::EncodeUtf8(Word(line, 1)) + "+";
  const std::optional<std::u16string> entry = Ask(server, command);
  if (!entry) return false;
  // Any reply to the read counts as success: the entry is parsed into the album as it is.
  analyser_fiche_cddb(*entry, album_en_cours, transport_.Log());
  return true;
}

}  // namespace qm::cddb
