// Step 3, "3> Envoi le CD": for every track of the rip not yet stored, in disc order,
// the file is checked (a file left as ".tmp" by an interrupted tag rewrite is renamed
// back), both tags are written into it, and it is uploaded to the catalogue album that
// was selected when the first send of the rip started (a track whose tags could not be
// saved is not uploaded); then the cover, then the album is made available. Titles that
// are blank or still a file name are sent only on the operator's say-so. The stop button
// ends the upload under way at once, whatever the server does, and the send with it.
// After a stop or failures the album is made available only if the operator says so,
// never when no track at all is stored, and the button stays enabled to send the
// missing tracks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/workflow/SendQuestions.h"
#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

inline constexpr char16_t kTagComment[] = u"créé avec Quavermill Ripper";
inline constexpr char16_t kNoAlbumSelectedMessage[] =
    u"Aucun album de Quavermill n'est sélectionné : choisissez dans la liste l'album qui "
    u"recevra les pistes, puis cliquez à nouveau sur \"3> Envoi le CD\".";

// The cover file of the send: Temp/jaquette.jpg.
std::filesystem::path CheminJaquette(const RipperState& state);

void Btn_envoi_pisteClick(const WorkflowContext& ctx);

// The grid's send column from the rip's record.
void AfficherEtatsEnvoi(const WorkflowContext& ctx);

// Writes the ID3v1 and ID3v2 tags of one track; the results go to the log. Nothing when
// both were saved, otherwise why the track's tags are not what the send meant them to be
// ("étiquettes non écrites (...)").
std::optional<std::u16string> ajouter_tag_mp3(const WorkflowContext& ctx,
                                              const std::filesystem::path& chemin,
                                              const std::u16string& titre, int32_t numero);

// True when the track file is in place (after renaming "<file>.tmp" back if needed);
// otherwise the operator is told and the result is false.
bool verifier_fichier_piste(const WorkflowContext& ctx, const std::filesystem::path& chemin);

}  // namespace qm::workflow
