#include "app/workflow/ScanWorkflow.h"

#include <system_error>

#include "app/DiscGrabDefs.h"
#include "app/catalogue/CatalogueQueries.h"
#include "app/cddb/CddbLookup.h"
#include "app/workflow/AudioSession.h"
#include "app/workflow/TempFolder.h"
#include "common/TextCodec.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

void ClearPreviousDisc(const WorkflowContext& ctx) {
  ctx.view.ViderLog();
  ctx.view.SetSearchedName(u"");
  ctx.view.EffacerJaquette();
  ctx.view.ResetGrid();
  ctx.view.ajouter_log(kScanStartLine);
  vider_repertoire(ctx.state.dossier_programme / "Temp");
  std::error_code ignored;
  std::filesystem::create_directories(ctx.state.chem_temporaire, ignored);
  ctx.state.album_en_cours.liste_pistes.clear();
}

// The disc's CDDB query arguments, or an empty text when the drive has no readable disc.
std::string ReadIdentification(const WorkflowContext& ctx, void* window) {
  initialiser_audio(ctx.dialogs, window);
  const int drive = ctx.view.SelectedDrive();
  const char* id = drive >= 0 ? BASS_CD_GetID(static_cast<DWORD>(drive), BASS_CDID_CDDB) : nullptr;
  std::string identification = id != nullptr ? id : "";
  BASS_Free();
  return identification;
}

}  // namespace

void RemplirListeAlbums(const WorkflowContext& ctx) {
  std::vector<std::u16string> names;
  for (const auto& album : ctx.state.tableau_album) names.push_back(album.nom_album);
  ctx.view.SetAlbumNames(names);
}

void btn_scanner_cdClick(const WorkflowContext& ctx, void* window) {
  if (ctx.state.WorkflowRunning()) return;
  ClearPreviousDisc(ctx);
  if (!DiscGrabDefs::DiscGrabLoaded) {
    ctx.dialogs.ShowMessage(kEngineMissingMessage);
    ctx.view.TerminateApplication();
    return;
  }
  const std::string identification = ReadIdentification(ctx, window);
  ctx.view.ajouter_log(u"Identifiant du CD : \"" + text::DecodeWindows1252(identification) + u"\"");

  catalogue::Transport transport = ctx.MakeTransport();
  cddb::CddbLookup lookup(transport, ctx.chooser, ctx.dialogs);
  lookup.rechercher_album_cddb(identification, ctx.state.album_en_cours);

  ctx.view.SetRipButtonEnabled(true);
  ctx.view.SetSearchedName(ctx.state.album_en_cours.nom_album);
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  queries.rechercher_album_serveur(ctx.state.album_en_cours.nom_album, ctx.state.tableau_album,
                                   ctx.view, ctx.dialogs);
  RemplirListeAlbums(ctx);
}

}  // namespace qm::workflow
