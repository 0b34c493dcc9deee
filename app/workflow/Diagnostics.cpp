/*
 * Runs the password-protected server tests: the typed answer is checked, then three fixed requests
 * go out through one transport in order (freedb, gateway, catalogue). Each request and its reply
 * are written to the window's log next to the reply a technician should expect. An activity guard
 * is held throughout, and a stop request ends the remaining tests with an announcement.
 */
#include "app/workflow/Diagnostics.h"

#include "app/catalogue/CatalogueQueries.h"
#include "app/catalogue/WireText.h"
#include "app/cddb/CddbLookup.h"
#include "app/cddb/CddbRequest.h"
#include "app/cddb/CddbSettings.h"
#include "app/workflow/ActivityGuard.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

constexpr char16_t kPassword[] = u"violone57";
constexpr char16_t kExpectedHeading[] =
    u"La réponse du serveur devrait être du type (la réponse peut changer dans le temps):";
constexpr char16_t kObtainedHeading[] = u"La réponse que vous avez obtenue est :\r\n";

// Both CDDB tests send the same sample query; they differ only in the server base.
std::string SampleQueryUrl(const std::string& base, const std::string& hello) {
  return cddb::CddbUrl(base, std::string("cddb+query+") + kSampleQuery, hello);
}

void TestFreedb(const WorkflowContext& ctx, catalogue::Transport& transport,
                const cddb::CddbSettings& settings, const std::string& hello) {
  catalogue::Journal& log = ctx.view;
  log.ajouter_log(std::u16string(u"** Test de FreeDB avec un album exemple ") + kSampleArtist +
                  u" **");
  // The freedb test always sends its request; only the gateway test can be skipped by
  // configuration.
  const std::string url = SampleQueryUrl(settings.freedb, hello);
  log.ajouter_log(u"requete executée :\r\n" + text::DecodeUtf8(url));
  // The predicate passed lets the transport treat a CDDB reply that came back as a server error as
  // a reply to show.
  const std::u16string reply = transport.requete_url(url, cddb::IsCddbReplySentAsServerError);
  log.ajouter_log(std::u16string(kExpectedHeading) + u"200 misc 920a200b " + kSampleArtist +
                  u" / " + kSampleAlbum);
  log.ajouter_log(kObtainedHeading + reply);
}

void TestGateway(const WorkflowContext& ctx, catalogue::Transport& transport,
                 const cddb::CddbSettings& settings, const std::string& hello) {
  catalogue::Journal& log = ctx.view;
  log.ajouter_log(std::u16string(u"** Test de MusicBrainz avec un album exemple ") +
                  kSampleArtist + u" **");
  // With no gateway configured, only the explanatory line is logged and no request is sent.
  if (cddb::IgnorerTestPasserelle(ctx.state.ConfigIni())) {
    log.ajouter_log(cddb::kGatewayNotSetMessage);
    return;
  }
  // If the single request gives nothing, the line that LigneSourceIgnoree builds for the gateway
  // base is logged as the obtained answer.
  const std::string url = SampleQueryUrl(settings.musicbrainz, hello);
  log.ajouter_log(u"requete executée :" + text::DecodeUtf8(url));
  // Asked as the lookup asks it: once.
  const std::u16string reply =
      transport.requete_url_une_fois(url, cddb::IsCddbReplySentAsServerError)
          .value_or(cddb::LigneSourceIgnoree(transport, settings.musicbrainz));
  log.ajouter_log(std::u16string(kExpectedHeading) +
                  u"211 Found inexact matches, list follows (until terminating `.)\r\n"
                  u"rock 000b6928 " + kGatewayOtherArtist + u" / " + kGatewayOtherAlbum +
                  u"\r\n.");
  log.ajouter_log(kObtainedHeading + reply);
}

void TestCatalogue(const WorkflowContext& ctx, catalogue::Transport& transport) {
  catalogue::Journal& log = ctx.view;
  const std::string& server = ctx.state.var_url_serveur;
  log.ajouter_log(u"** Test de dialogue avec le serveur Quavermill (" + text::DecodeUtf8(server) +
                  u") **");
  // An album search with an empty name exercises the catalogue's request path without needing a
  // real title.
  const std::string url =
      catalogue::AdresseOperation(server, "trouver_album") + "&nom=" + catalogue::encoder_url("");
  log.ajouter_log(u"requete executée :\r\n" + text::DecodeUtf8(url));
  const std::u16string reply = transport.requete_serveur(url);
  log.ajouter_log(u"La réponse du serveur est : \r\n" + reply);
}

}  // namespace

// Only A to Z are lowered, so "AbC" compares as "abc" while accented letters are left as typed.
bool MotDePasseAccepte(const std::u16string& answer) {
  std::u16string lowered = answer;
  for (char16_t& c : lowered) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lowered == kPassword;
}

void Button3Click(const WorkflowContext& ctx) {
  // If the guard is not obtained, the function returns before any dialog is shown.
  const Occupation occupation(ctx, Activite::kDiagnostic);
  if (!occupation) return;
  ctx.dialogs.ShowMessage(kDiagnosticsIntro);
  const std::u16string answer =
      ctx.dialogs.InputBox(kPasswordTitle, kPasswordPrompt, kPasswordMaxLength);
  // An empty answer also fails the comparison, but it returns silently, as a cancel does.
  if (!MotDePasseAccepte(answer)) {
    // A cancelled box (or nothing typed) was the operator's choice: no word about it.
    if (!answer.empty()) ctx.dialogs.ShowMessage(kWrongPasswordMessage);
    return;
  }
  // The log panel is widened only after a correct password, since the tests' long lines go there.
  ctx.view.SetLogPanelWidth(kDiagnosticsLogWidth);

  const cddb::CddbSettings settings = cddb::LireReglagesCddb(ctx.state.ConfigIni());
  const std::string hello = cddb::CddbHello(settings.utilisateur);
  catalogue::Transport transport = ctx.MakeTransport();
  // A stop raised inside any test skips the tests after it; the log lines already written stay.
  try {
    TestFreedb(ctx, transport, settings, hello);
    TestGateway(ctx, transport, settings, hello);
    TestCatalogue(ctx, transport);
  } catch (const catalogue::RequestStopped&) {
    AnnoncerArret(ctx, Activite::kDiagnostic);
  }
}

}  // namespace qm::workflow
