// The window's link to the last rip's report, Temp/rapport_rip.txt: the file is handed
// to the desktop's opener, and the operator is told when there is none yet or when
// nothing could open it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

inline constexpr char16_t kRipReportLinkCaption[] = u"Ouvrir le rapport du rip";
inline constexpr char16_t kRapportAbsent[] =
    u"Aucun rapport de rip pour l'instant : rapport_rip.txt est écrit dans le dossier Temp à la "
    u"fin de chaque rip complet.";

// "Le rapport du rip n'a pas pu être ouvert (aucun programme associé aux fichiers texte) : <path>".
std::u16string MessageRapportNonOuvert(const std::filesystem::path& rapport);

// Hands Temp/rapport_rip.txt to `ouvrir` (true: opened), or says why it is not opened.
void OuvrirRapportRip(const WorkflowContext& ctx,
                      const std::function<bool(const std::filesystem::path&)>& ouvrir);

}  // namespace qm::workflow
