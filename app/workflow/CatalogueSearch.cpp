/*
 * Handles the catalogue actions of the left column. Each builds a Transport and a CatalogueQueries
 * on the state's server address for a single call. The search and the album choice hold a
 * kRecherche Occupation and turn RequestStopped into the stop notice. The editor address only
 * checks Occupe.
 */
#include "app/workflow/CatalogueSearch.h"

#include "app/catalogue/CatalogueQueries.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/ScanWorkflow.h"
#include "common/TextCodec.h"

namespace qm::workflow {

namespace {

// The barcodes and the cover search text of the selected album.
void MontrerAlbumChoisi(const WorkflowContext& ctx) {
  catalogue::Transport transport = ctx.MakeTransport();
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  queries.ComboBoxEx_liste_albumChange(ctx.state.tableau_album, ctx.view);
}

void ChercherDeNouveau(const WorkflowContext& ctx) {
  catalogue::Transport transport = ctx.MakeTransport();
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  try {
    queries.rechercher_album_serveur(ctx.view.SearchedName(), ctx.state.tableau_album, ctx.view,
                                     ctx.dialogs);
  } catch (...) {
    OublierAlbumsTrouves(ctx);  // the albums shown belong to another name
    // Rethrown so that RequestStopped reaches the handler's catch and every other failure passes
    // on up.
    throw;
  }
  RemplirListeAlbums(ctx);
  // The selected album's barcodes are fetched only when the combo box lists at least one album.
  if (ctx.view.AlbumCount() > 0) MontrerAlbumChoisi(ctx);
  // Finding an album enables the rip button. An empty result leaves the button as it was.
  if (!ctx.state.tableau_album.empty()) ctx.view.SetRipButtonEnabled(true);
}

}  // namespace

void JvSpeedButton1Click(const WorkflowContext& ctx) {
  const Occupation occupation(ctx, Activite::kRecherche);
  if (!occupation) return;
  try {
    ChercherDeNouveau(ctx);
  } catch (const catalogue::RequestStopped&) {
    AnnoncerArret(ctx, Activite::kRecherche);
  }
}

void ComboBoxEx_liste_albumChange(const WorkflowContext& ctx) {
  const Occupation occupation(ctx, Activite::kRecherche);
  if (!occupation) return;
  try {
    MontrerAlbumChoisi(ctx);
  } catch (const catalogue::RequestStopped&) {
    AnnoncerArret(ctx, Activite::kRecherche);  // the barcodes shown stay those they were
  }
}

std::optional<std::string> Btn_creer_nouvel_albumClick(const WorkflowContext& ctx) {
  // When refused, the result is nullopt, so no address is opened.
  if (Occupe(ctx)) return std::nullopt;
  catalogue::Transport transport = ctx.MakeTransport();
  return catalogue::CatalogueQueries(transport, ctx.state.var_url_serveur).UrlCreerNouvelAlbum();
}

std::u16string MessageNavigateurAbsent(const std::string& url) {
  return u"Aucun navigateur web n'a pu être ouvert pour créer l'album dans le backoffice."
         u"\r\nOuvrez cette adresse dans un navigateur :\r\n" +
         text::DecodeUtf8(url);
}

}  // namespace qm::workflow
