// Step 3, "3> Envoi le CD": for every row of the track grid, in disc order, both tags
// are written into the track file, the file is checked (a file left as ".tmp" by an
// interrupted tag rewrite is renamed back), and it is uploaded to the catalogue album
// that was selected when the send started; then the cover, then the album is made
// available. The stop button ends the send before its next track.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

inline constexpr char16_t kTagComment[] = u"créé avec Quavermill Ripper";
inline constexpr char16_t kNoAlbumSelectedMessage[] =
    u"Aucun album de Quavermill n'est sélectionné : choisissez dans la liste l'album qui "
    u"recevra les pistes, puis cliquez à nouveau sur \"3> Envoi le CD\".";

// The cover file of the send: Temp/jaquette.jpg.
std::filesystem::path CheminJaquette(const RipperState& state);

void Btn_envoi_pisteClick(const WorkflowContext& ctx);

// Writes the ID3v1 and ID3v2 tags of one track; the results go to the log.
void ajouter_tag_mp3(const WorkflowContext& ctx, const std::filesystem::path& chemin,
                     const std::u16string& titre, int32_t numero);

// True when the track file is in place (after renaming "<file>.tmp" back if needed);
// otherwise the operator is told and the result is false.
bool verifier_fichier_piste(const WorkflowContext& ctx, const std::filesystem::path& chemin);

}  // namespace qm::workflow
