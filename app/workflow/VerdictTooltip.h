// The sentence that explains a track's AccurateRip verdict in the grid (its tooltip):
// what the verdict means for the rip, and what the second read found when there was one.
#pragma once

#include <string>

#include "app/accuraterip/AccurateRipEntry.h"
#include "app/workflow/RipVerification.h"
#include "app/workflow/SecondRead.h"

namespace qm::workflow {

std::u16string ExplicationVerdict(const accuraterip::Verdict& verdict);
// Why no track has a verdict when the base gave none (unread, unreachable, cancelled);
// empty when it answered, with the disc's entry or with its absence.
std::u16string ExplicationSansVerdict(EtatBase etat);
// The sentence added for a second read; empty for kAucune.
std::u16string ExplicationDeuxiemeLecture(DeuxiemeLecture lecture);

}  // namespace qm::workflow
