#include "app/workflow/ScanWorkflow.h"

#include <system_error>

#include "app/DiscGrabDefs.h"
#include "app/catalogue/CatalogueQueries.h"
#include "app/cddb/CddbLookup.h"
#include "app/cddb/CddbSettings.h"
#include "app/musicbrainz/MusicBrainzLookup.h"
#include "app/musicbrainz/MusicBrainzSettings.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/AudioSession.h"
#include "app/workflow/CdTextSource.h"
#include "app/workflow/CoverFetch.h"
#include "app/workflow/DiscAbsence.h"
#include "app/workflow/RipWorkflow.h"
#include "app/workflow/TempFolder.h"
#include "common/TextCodec.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

void ClearPreviousDisc(const WorkflowContext& ctx) {
  ctx.view.ViderLog();
  ctx.view.SetSearchedName(u"");
  ctx.view.EffacerJaquette();
  ctx.state.jaquette_deposee = false;
  ctx.view.ResetGrid();
  ctx.view.ajouter_log(kScanStartLine);
  vider_repertoire(ctx.state.chem_temporaire);
  std::error_code ignored;
  std::filesystem::create_directories(ctx.state.chem_temporaire, ignored);
  // Nothing of the previous disc may name this one: a disc no lookup knows is tagged
  // with what the operator gives it, not with the last disc's artist, album or year.
  cddb::Album& album = ctx.state.album_en_cours;
  album.liste_pistes.clear();
  album.genre.clear();
  album.artiste.clear();
  album.nom_album.clear();
  album.date_edition.clear();
}

struct DiscIdentity {
  std::string cddb;         // the CDDB query arguments
  std::string musicbrainz;  // the MusicBrainz disc id
};

std::string DiscId(int drive, DWORD kind) {
  const char* id = drive >= 0 ? BASS_CD_GetID(static_cast<DWORD>(drive), kind) : nullptr;
  return id != nullptr ? id : "";
}

// The disc's identifications, empty texts when the drive has no readable disc.
DiscIdentity ReadIdentification(const WorkflowContext& ctx, void* window) {
  initialiser_audio(ctx.dialogs, window);
  const int drive = ctx.view.SelectedDrive();
  DiscIdentity identity{DiscId(drive, BASS_CDID_CDDB), DiscId(drive, BASS_CDID_MUSICBRAINZ)};
  BASS_Free();
  return identity;
}

// Contact of the User-Agent: the operator's registered CDDB address, else the
// catalogue server.
std::string Contact(const WorkflowContext& ctx) {
  const std::string user = cddb::LireReglagesCddb(ctx.state.ConfigIni()).utilisateur;
  return user.empty() ? ctx.state.var_url_serveur : user;
}

// The CDDB lookup, then MusicBrainz and the CD-Text as the settings allow, then the
// front cover of the MusicBrainz release that named the disc.
void LookUpAlbum(const WorkflowContext& ctx, catalogue::Transport& transport,
                 const DiscIdentity& identity) {
  const musicbrainz::MusicBrainzSettings settings =
      musicbrainz::LireReglagesMusicBrainz(ctx.state.ConfigIni());
  const std::string user_agent =
      musicbrainz::EnTeteUserAgent(ctx.state.num_version_actuel, Contact(ctx));
  musicbrainz::MusicBrainzLookup service(transport, ctx.chooser,
                                         musicbrainz::EspacementMusicBrainz(), settings.service,
                                         identity.musicbrainz, user_agent);
  CdTextSource cdtext(ctx.view, ctx.view.SelectedDrive());
  std::vector<cddb::FallbackSource*> fallbacks;
  if (settings.utiliser_musicbrainz) fallbacks.push_back(&service);
  if (settings.utiliser_cdtext) fallbacks.push_back(&cdtext);
  cddb::CddbLookup lookup(transport, ctx.chooser, ctx.dialogs, fallbacks);
  lookup.rechercher_album_cddb(identity.cddb, ctx.state.album_en_cours);
  ctx.view.SetTitreDisque(ctx.state.album_en_cours.nom_album);
  if (service.EditionRetenue()) {
    RecupererJaquetteMusicBrainz(ctx, transport, settings.pochettes, *service.EditionRetenue(),
                                 user_agent);
  }
}

// The lookup of the disc, then the catalogue's albums of the name found.
void IdentifierEtChercher(const WorkflowContext& ctx, const DiscIdentity& identity) {
  catalogue::Transport transport = ctx.MakeTransport();
  LookUpAlbum(ctx, transport, identity);
  MontrerPistesDuDisque(ctx);

  ctx.view.SetRipButtonEnabled(true);
  ctx.view.SetSearchedName(ctx.state.album_en_cours.nom_album);
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  queries.rechercher_album_serveur(ctx.state.album_en_cours.nom_album, ctx.state.tableau_album,
                                   ctx.view, ctx.dialogs);
  RemplirListeAlbums(ctx);
}

}  // namespace

void OublierAlbumsTrouves(const WorkflowContext& ctx) {
  ctx.state.tableau_album.clear();
  RemplirListeAlbums(ctx);
  ctx.view.SetRipButtonEnabled(false);
}

void RemplirListeAlbums(const WorkflowContext& ctx) {
  std::vector<std::u16string> names;
  for (const auto& album : ctx.state.tableau_album) names.push_back(album.nom_album);
  ctx.view.SetAlbumNames(names);
}

std::u16string QuestionRipNonEnvoye(const EnvoiDuRip& envoi) {
  return u"Le CD précédent n'a pas été entièrement envoyé vers Quavermill : pistes " +
         ListeNumeros(envoi.AEnvoyer()) +
         u" non envoyées.\r\nUn nouveau scan vide le dossier Temp : ces pistes seront perdues."
         u"\r\nScanner quand même le CD ?";
}

void btn_scanner_cdClick(const WorkflowContext& ctx, void* window) {
  const Occupation occupation(ctx, Activite::kScan);
  if (!occupation) return;
  // The files of a rip that the catalogue does not hold go only when the operator says so.
  if (!ctx.state.envoi.AEnvoyer().empty() &&
      !ctx.dialogs.Confirm(QuestionRipNonEnvoye(ctx.state.envoi))) {
    ctx.view.SetStatusText(kScanRenonce);
    return;
  }
  // From here on nothing of the previous disc can be sent, and its AccurateRip answer
  // belongs to nothing shown.
  ctx.view.AnnulerVerification();
  ++ctx.state.numero_rip;
  ctx.state.envoi.Oublier();
  ctx.view.SetSendButtonEnabled(false);
  ClearPreviousDisc(ctx);
  if (!DiscGrabDefs::DiscGrabLoaded) {
    ctx.dialogs.ShowMessage(kEngineMissingMessage);
    ctx.view.TerminateApplication();
    return;
  }
  const DiscIdentity identity = ReadIdentification(ctx, window);
  ctx.view.ajouter_log(u"Identifiant du CD : \"" + text::DecodeWindows1252(identity.cddb) + u"\"");
  if (const auto absence =
          RaisonSansDisque(ctx.state.list_drive_lettre, ctx.view.SelectedDrive(), identity.cddb)) {
    ctx.view.ajouter_log(*absence);
    OublierAlbumsTrouves(ctx);
    ctx.dialogs.ShowMessage(*absence);
    return;
  }
  try {
    IdentifierEtChercher(ctx, identity);
  } catch (const catalogue::RequestStopped&) {
    OublierAlbumsTrouves(ctx);
    AnnoncerArret(ctx, Activite::kScan);
  } catch (...) {
    OublierAlbumsTrouves(ctx);  // the albums shown belong to no search of this disc
    throw;
  }
}

}  // namespace qm::workflow
