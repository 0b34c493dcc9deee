// The CDDB lookup of a disc: the "cddb query" on the freedb mirror and then, when
// that gives no entry and a gateway is configured, on the MusicBrainz gateway; several
// matches offered to the operator; the chosen entry read with "cddb read" on the server
// that answered and parsed into the album being processed. Every request and reply
// goes to the log. Each server is asked once: one that cannot be reached, fails the
// exchange (an error status, a stalled or oversized reply) or answers something that
// is no CDDB reply is logged as skipped, and the next source is asked. A CDDB reply
// that comes with HTTP status 500 is read like one that comes with 200. When neither
// knows the disc, the fallback sources given are asked in order before the lookup
// gives up.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/catalogue/Transport.h"
#include "app/catalogue/WindowPorts.h"
#include "app/cddb/Album.h"
#include "app/cddb/AlbumChooser.h"
#include "app/cddb/FallbackSource.h"

namespace qm::cddb {

// A reply that does not begin with a three-digit status.
class CddbReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Logged after a 500 reply that names the developer or the e-mail address: the
// service refuses clients whose hello carries no registered address.
inline constexpr char16_t kUnregisteredHelloMessage[] =
    u"Le serveur CDDB refuse les requêtes sans adresse e-mail enregistrée : inscrivez "
    u"l'adresse enregistrée auprès du service dans la clé utilisateur_cddb de la section "
    u"[Param] de config.ini";

// Logged, followed by the server's base, when a server that may be skipped cannot be
// reached at all.
inline constexpr char16_t kUnreachableMessage[] =
    u"Serveur injoignable (nom inconnu, connexion refusée ou sans réponse), ignoré : ";

// The log line of a server asked once whose request just failed (see
// Transport::DernierEchec): kUnreachableMessage and its base when its host could not be
// reached, else why the exchange failed and its base.
std::u16string LigneSourceIgnoree(const catalogue::Transport& transport, const std::string& base);

// Logged, followed by why and the server's base, when a server answers something that
// is no CDDB reply.
inline constexpr char16_t kUnreadableReplyMessage[] = u"Réponse illisible, serveur ignoré (";

inline constexpr char16_t kNothingFoundMessage[] =
    u"Impossible de trouver des détails sur cet album.\r\n"
    u"Soit FreeDB et MusicBrainz ne le référencent pas, soit leurs serveurs sont actuellement "
    u"indisponibles\r\n"
    u"Vous pouvez réessayer en cliquant sur \"1> Scanner le CD\"\r\n"
    u"Ou remplir à la main la zone \"Nom de l'album trouvé...\" et cliquer sur le bouton "
    u"\"Rechercher à nouveau...\" \r\n"
    u"vous devrez donc saisir à la main le nom des pistes.";

class CddbLookup {
 public:
  CddbLookup(catalogue::Transport& transport, AlbumChooser& chooser,
             catalogue::MessageBoxes& messages, std::vector<FallbackSource*> fallbacks = {});

  // The whole lookup of a disc identification (the CDDB query arguments separated by
  // spaces); true when an entry was read into `album_en_cours`.
  bool rechercher_album_cddb(const std::string& identification, Album& album_en_cours);

  // Acts on one query reply of the server at `base`; true when it read an entry.
  // Throws CddbReplyError for a reply without a status.
  bool traiter_reponse_cddb(const std::u16string& reponse, const std::string& base,
                            Album& album_en_cours);

 private:
  // One server as the lookup asks it.
  struct Server {
    std::string base;
    std::string hello;
  };

  bool Query(const Server& server, const std::string& command, Album& album_en_cours);
  bool Process(const std::u16string& reponse, const Server& server, Album& album_en_cours);
  // The reply, logged with its request; nothing, logged, when the request failed.
  std::optional<std::u16string> Ask(const Server& server, const std::string& command);
  bool ReadEntry(const Server& server, std::u16string_view line, Album& album_en_cours);

  catalogue::Transport& transport_;
  AlbumChooser& chooser_;
  catalogue::MessageBoxes& messages_;
  std::vector<FallbackSource*> fallbacks_;
};

}  // namespace qm::cddb
