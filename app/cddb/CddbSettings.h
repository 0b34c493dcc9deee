// The CDDB lookup's settings, section "Param" of config.ini, read afresh at every
// lookup so that an edit takes effect at the next scan.
#pragma once

#include <filesystem>
#include <string>

namespace qm::cddb {

struct CddbSettings {
  // "serveur_freedb": base of the freedb mirror, "http://" + host.
  std::string freedb;
  // "serveur_musicbrainz": base of a CDDB gateway, host + ":80" without a scheme;
  // empty (the default, the public gateway being closed): no gateway is asked.
  std::string musicbrainz;
  // "utilisateur_cddb": the e-mail address registered with the freedb-style service,
  // sent in the hello; empty: the fixed hello.
  std::string utilisateur;
};
CddbSettings LireReglagesCddb(const std::filesystem::path& config_ini);

inline constexpr char16_t kGatewayNotSetMessage[] =
    u"Passerelle CDDB non interrogée : la clé serveur_musicbrainz de la section [Param] de "
    u"config.ini est vide";

// True when no gateway is configured: the lookup does not ask it, and a test of the
// gateway is skipped (logging kGatewayNotSetMessage).
bool IgnorerTestPasserelle(const std::filesystem::path& config_ini);

}  // namespace qm::cddb
