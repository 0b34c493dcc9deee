#include "app/workflow/CoverFetch.h"

#include <fstream>

#include "app/musicbrainz/CoverArt.h"
#include "app/workflow/SendWorkflow.h"

namespace qm::workflow {

void RecupererJaquetteMusicBrainz(const WorkflowContext& ctx, catalogue::Transport& transport,
                                  const std::string& pochettes, const std::string& mbid,
                                  const std::string& user_agent) {
  if (ctx.state.jaquette_deposee) return;
  const std::optional<std::string> picture =
      musicbrainz::TelechargerJaquette(transport, pochettes, mbid, user_agent);
  // The operator may have dropped a picture while the archive was asked.
  if (!picture || ctx.state.jaquette_deposee) return;
  const std::filesystem::path file = CheminJaquette(ctx.state);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(picture->data(), static_cast<std::streamsize>(picture->size()));
    if (!out.flush()) throw std::runtime_error("Impossible d'écrire le fichier " + file.string());
  }
  if (ctx.view.AfficherJaquette(file)) return;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  ctx.view.ajouter_log(kCoverRefusedMessage);
}

}  // namespace qm::workflow
