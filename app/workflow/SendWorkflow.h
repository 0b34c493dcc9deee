// Step 3, "3> Envoi le CD": for every track of the rip not yet stored, in disc order,
// both tags are written into the track file, the file is checked (a file left as ".tmp"
// by an interrupted tag rewrite is renamed back), and it is uploaded to the catalogue
// album that was selected when the first send of the rip started; then the cover, then
// the album is made available. The stop button ends the send before its next track
// (and ends an upload's retry pause). After failures the album is made available only
// if the operator says so, and the button stays enabled to send the missing tracks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// The texts of the send's questions and closing lines.
std::u16string QuestionAlbumNonVide(const catalogue::AlbumQM& album, size_t pistes);
std::u16string QuestionPistesIllisibles(const std::vector<int>& illisibles);
// After a No to one of the questions before the first send of a rip.
std::u16string MessageEnvoiRenonce(const catalogue::AlbumQM& album);
std::u16string QuestionDisponibilite(const std::vector<int>& non_envoyees, size_t pistes);
std::u16string BilanEnvoi(const std::vector<int>& non_envoyees, size_t pistes);

// Writes the ID3v1 and ID3v2 tags of one track; the results go to the log.
void ajouter_tag_mp3(const WorkflowContext& ctx, const std::filesystem::path& chemin,
                     const std::u16string& titre, int32_t numero);

// True when the track file is in place (after renaming "<file>.tmp" back if needed);
// otherwise the operator is told and the result is false.
bool verifier_fichier_piste(const WorkflowContext& ctx, const std::filesystem::path& chemin);

}  // namespace qm::workflow
