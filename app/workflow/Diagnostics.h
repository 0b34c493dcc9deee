// The diagnostics of "Tester dialogue" (`Button3Click`): behind a password, fixed
// requests to the freedb mirror, the CDDB gateway and the catalogue, each request,
// the answer expected and the answer obtained written to the log for a technician.
#pragma once

#include <string>

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

inline constexpr char16_t kDiagnosticsIntro[] =
    u"Cette fonction sert a vérifier le dialogue entre le Ripper et les différents serveurs "
    u"externes";
inline constexpr char16_t kPasswordTitle[] = u"Saisir le mot de passe";
inline constexpr char16_t kPasswordPrompt[] = u"Mot de passe";
inline constexpr int kPasswordMaxLength = 255;
inline constexpr char16_t kWrongPasswordMessage[] =
    u"Mot de passe incorrect : les tests de dialogue n'ont pas été lancés.";
inline constexpr int kDiagnosticsLogWidth = 800;

// The sample disc that the freedb and gateway tests ask for (an album of 11 tracks,
// filed under "misc" as 920a200b), and the other disc that the gateway is expected to name.
inline constexpr char kSampleQuery[] =
    "920a200b+11+150+17038+37959+53132+72932+87670+108848+128449+146868+160875+177428+2594";
inline constexpr char16_t kSampleArtist[] = u"Les Cordes du Nord";
inline constexpr char16_t kSampleAlbum[] = u"Escales";
inline constexpr char16_t kGatewayOtherArtist[] = u"Harbour Lanterns";
inline constexpr char16_t kGatewayOtherAlbum[] = u"Tide Tables";

// True when the typed answer is the password, the letters A to Z taken as lower case.
bool MotDePasseAccepte(const std::u16string& answer);

// Asks for the password and, when it is right, opens the log panel wide and runs the
// freedb, gateway and catalogue tests in that order; a wrong one is told in a message,
// a cancelled box ends without one. The gateway test is skipped, with
// a log line saying why, when no gateway is configured; a gateway that cannot be
// reached is asked once, as the lookup asks it, and the answer logged is that.
void Button3Click(const WorkflowContext& ctx);

}  // namespace qm::workflow
