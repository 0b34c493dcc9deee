/*
 * Downloads the release's front cover through the transport and hands it to the window, which
 * writes it to the disc's cover path and shows it. The shared state's drop flag is checked both
 * before and after the download, and the two failure outcomes are logged.
 */
#include "app/workflow/CoverFetch.h"

#include "app/musicbrainz/CoverArt.h"
#include "app/workflow/CoverArt.h"
#include "app/workflow/SendWorkflow.h"
#include "common/TextCodec.h"

namespace qm::workflow {

void RecupererJaquetteMusicBrainz(const WorkflowContext& ctx, catalogue::Transport& transport,
                                  const std::string& pochettes, const std::string& mbid,
                                  const std::string& user_agent) {
  // A picture the operator already dropped wins, so no request is made at all.
  if (ctx.state.jaquette_deposee) return;
  const std::optional<std::string> picture =
      musicbrainz::TelechargerJaquette(transport, pochettes, mbid, user_agent);
  // The operator may have dropped a picture while the archive was asked.
  if (!picture || ctx.state.jaquette_deposee) return;
  const std::filesystem::path file = CheminJaquette(ctx.state);
  // Every outcome returns here; only the decode and write failures leave a log line, and the write
  // failure names the path.
  switch (ctx.view.PoserJaquette(*picture, file)) {
    case WindowView::Jaquette::kPosee:
      return;
    case WindowView::Jaquette::kIllisible:
      ctx.view.ajouter_log(kCoverRefusedMessage);
      return;
    case WindowView::Jaquette::kNonEcrite:  // the scan goes on without a cover
      ctx.view.ajouter_log(kCoverNotWrittenMessage + text::DecodeUtf8(file.string()));
      return;
  }
}

}  // namespace qm::workflow
