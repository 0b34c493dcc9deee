#include "app/workflow/CatalogueSearch.h"

#include "app/catalogue/CatalogueQueries.h"
#include "app/workflow/ScanWorkflow.h"

namespace qm::workflow {

void JvSpeedButton1Click(const WorkflowContext& ctx) {
  if (ctx.state.WorkflowRunning()) return;
  catalogue::Transport transport = ctx.MakeTransport();
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  queries.rechercher_album_serveur(ctx.view.SearchedName(), ctx.state.tableau_album, ctx.view,
                                   ctx.dialogs);
  RemplirListeAlbums(ctx);
  if (ctx.view.AlbumCount() > 0) ComboBoxEx_liste_albumChange(ctx);
  if (!ctx.state.tableau_album.empty()) ctx.view.SetRipButtonEnabled(true);
}

void ComboBoxEx_liste_albumChange(const WorkflowContext& ctx) {
  catalogue::Transport transport = ctx.MakeTransport();
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  queries.ComboBoxEx_liste_albumChange(ctx.state.tableau_album, ctx.view);
}

std::optional<std::string> Btn_creer_nouvel_albumClick(const WorkflowContext& ctx) {
  if (ctx.state.WorkflowRunning()) return std::nullopt;
  catalogue::Transport transport = ctx.MakeTransport();
  return catalogue::CatalogueQueries(transport, ctx.state.var_url_serveur).UrlCreerNouvelAlbum();
}

}  // namespace qm::workflow
