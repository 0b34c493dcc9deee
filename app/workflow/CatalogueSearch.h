// The catalogue side of the left column: searching again with the typed album name
// ("Rechercher à nouveau le CD dans Quavermill"), the choice of an album in the combo
// box (its barcodes and the cover search text), and the back office's album editor.
#pragma once

#include <optional>
#include <string>

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

void JvSpeedButton1Click(const WorkflowContext& ctx);

void ComboBoxEx_liste_albumChange(const WorkflowContext& ctx);

// The address of the back office's album editor to open in the desktop's browser;
// nothing while a rip or a send runs.
std::optional<std::string> Btn_creer_nouvel_albumClick(const WorkflowContext& ctx);

// The message when the desktop has no browser to open the album editor with: what
// happened, and the address to open by hand.
std::u16string MessageNavigateurAbsent(const std::string& url);

}  // namespace qm::workflow
