/*
 * Opens the last rip's report through an opener supplied by the caller. It first checks that the
 * file exists, so the operator gets one message for "no report yet" and another for "nothing could
 * open it".
 */
#include "app/workflow/RipReportLink.h"

#include <system_error>

#include "app/workflow/RipVerification.h"
#include "common/TextCodec.h"

namespace qm::workflow {

std::u16string MessageRapportNonOuvert(const std::filesystem::path& rapport) {
  return u"Le rapport du rip n'a pas pu être ouvert (aucun programme associé aux fichiers "
         u"texte) : " + text::DecodeUtf8(rapport.string());
}

void OuvrirRapportRip(const WorkflowContext& ctx,
                      const std::function<bool(const std::filesystem::path&)>& ouvrir) {
  const std::filesystem::path rapport = ctx.state.chem_temporaire / text::EncodeUtf8(kReportFileName);
  std::error_code error;
  // An error while checking the path is treated the same as a missing report.
  if (!std::filesystem::is_regular_file(rapport, error)) {
    ctx.dialogs.ShowMessage(kRapportAbsent);
    return;
  }
  if (!ouvrir(rapport)) ctx.dialogs.ShowMessage(MessageRapportNonOuvert(rapport));
}

}  // namespace qm::workflow
