/*
 * Builds, writes, reads back and announces the record of the current rip in the temporary folder.
 * SauverEnvoiDuRip turns RipperState and the grid's titles into a RipSauve through Instantane.
 * ReprendreRipEnAttente loads that record and uses ResteAEnvoyer to check that some track is both
 * unsent and present on disk. Only then does it overwrite the album and state.envoi and redraw the
 * window. The two text builders read the tracks of state.envoi still to send, so the state must
 * already be restored or filled by a rip.
 */
#include "app/workflow/PendingRip.h"

#include <algorithm>
#include <system_error>

#include "app/workflow/RipWorkflow.h"
#include "app/workflow/SendRecordFile.h"
#include "app/workflow/SendWorkflow.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

std::u16string Decimal(size_t n) { return text::DecodeUsAscii(std::to_string(n)); }

std::u16string NomFichier(const std::u16string& path) {
  // Only the file name is kept in the record; RestaurerAlbum rebuilds each path from the temporary
  // folder and the disc number.
  return text::DecodeUtf8(std::filesystem::path(text::EncodeUtf8(path)).filename().string());
}

RipSauve Instantane(const RipperState& state, const WindowView& view) {
  const cddb::Album& album = state.album_en_cours;
  RipSauve rip{album.artiste,      album.nom_album, album.date_edition, album.genre, {},
               state.envoi.Cible()};
  for (size_t i = 0; i < state.envoi.Pistes(); ++i) {
    // Grid rows and the tracks of state.envoi count from 1, so track index 0 is row 1; a row
    // beyond the grid gets an empty title.
    const int row = static_cast<int>(i + 1);
    PisteSauvee piste;
    // Falls back to the row when the album lists fewer disc numbers than state.envoi holds tracks.
    piste.numero_disque = i < album.numeros_pistes.size() ? album.numeros_pistes[i] : row;
    piste.fichier = NomFichier(CheminPiste(state.chem_temporaire, piste.numero_disque));
    piste.titre = row < view.GridRowCount() ? view.GridTitle(row) : u"";
    piste.piste = state.envoi.Piste(row);
    rip.pistes.push_back(std::move(piste));
  }
  return rip;
}

bool FichierPresent(const std::u16string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(text::EncodeUtf8(path), error);
  // A missing, unreadable or empty file counts as absent.
  return !error && size > 0;
}

// True when a track still to send has its file in the folder.
bool ResteAEnvoyer(const RipSauve& rip, const std::filesystem::path& temp) {
  return std::any_of(rip.pistes.begin(), rip.pistes.end(), [&](const PisteSauvee& piste) {
    const EtatPiste etat = piste.piste.etat;
    // Tracks in any other state are left out, and so are tracks whose file is gone.
    return (etat == EtatPiste::kEnAttente || etat == EtatPiste::kEchec) &&
           FichierPresent(CheminPiste(temp, piste.numero_disque));
  });
}

// The album and the files of the recorded rip, titled as the grid was.
void RestaurerAlbum(RipperState& state, const RipSauve& rip) {
  cddb::Album& album = state.album_en_cours;
  album.artiste = rip.artiste;
  album.nom_album = rip.nom_album;
  album.date_edition = rip.date_edition;
  album.genre = rip.genre;
  album.liste_pistes.clear();
  album.liste_fichier_pistes.clear();
  album.numeros_pistes.clear();
  for (const PisteSauvee& piste : rip.pistes) {
    // Titles go at the place of their disc number (disc track 3 at index 2), and gaps are padded
    // with empty titles; the file and number lists keep record order.
    const auto index = static_cast<size_t>(piste.numero_disque - 1);
    if (album.liste_pistes.size() <= index) album.liste_pistes.resize(index + 1);
    album.liste_pistes[index] = piste.titre;
    album.liste_fichier_pistes.push_back(CheminPiste(state.chem_temporaire, piste.numero_disque));
    album.numeros_pistes.push_back(piste.numero_disque);
  }
}

}  // namespace

void SauverEnvoiDuRip(const RipperState& state, WindowView& view) {
  if (state.envoi.Pistes() == 0) {
    // A rip with no track removes any old record, so the next start takes nothing back.
    EffacerRipSauve(state.chem_temporaire);
    return;
  }
  std::u16string erreur;
  if (!EnregistrerRipSauve(state.chem_temporaire, Instantane(state, view), erreur)) {
    view.ajouter_log(
        u"Le suivi de l'envoi n'a pas pu être enregistré dans le dossier temporaire : " + erreur);
  }
}

void ReprendreRipEnAttente(const WorkflowContext& ctx) {
  RipperState& state = ctx.state;
  std::u16string erreur;
  const std::optional<RipSauve> rip = ChargerRipSauve(state.chem_temporaire, erreur);
  if (!rip) {
    // An empty message with no record means there was no record to read, which is not logged.
    if (!erreur.empty()) {
      ctx.view.ajouter_log(u"Suivi d'envoi du dossier temporaire ignoré (" + erreur + u")");
    }
    return;
  }
  if (!ResteAEnvoyer(*rip, state.chem_temporaire)) return;
  // The album is restored before ShowGrid, which builds the rows from it, and state.envoi before
  // AfficherEtatsEnvoi shows each track's state.
  RestaurerAlbum(state, *rip);
  std::vector<PisteDuRip> pistes;
  for (const PisteSauvee& piste : rip->pistes) pistes.push_back(piste.piste);
  state.envoi.Restaurer(std::move(pistes), rip->cible);
  ctx.view.ShowGrid(afficher_liste_pistes(state.album_en_cours, ctx.view.GridRowCount()));
  AfficherEtatsEnvoi(ctx);
  ctx.view.SetSearchedName(state.album_en_cours.nom_album);
  ctx.view.SetSendButtonEnabled(true);
  const std::u16string annonce = AnnonceRipEnAttente(state);
  ctx.view.ajouter_log(annonce);
  ctx.view.SetStatusText(annonce);
}

std::u16string AnnonceRipEnAttente(const RipperState& state) {
  const std::vector<int> a_envoyer = state.envoi.AEnvoyer();
  std::u16string annonce = u"Un rip de \"" + state.album_en_cours.nom_album +
                           u"\" attend dans le dossier temporaire : " + Decimal(a_envoyer.size()) +
                           u" piste(s) non envoyée(s) (pistes " + ListeNumeros(a_envoyer) + u"). ";
  // Without a target album, the user must pick one before sending.
  if (!state.envoi.Cible()) {
    annonce += u"Recherchez et choisissez son album dans Quavermill, puis ";
    return annonce + u"cliquez sur \"3> Envoi le CD\" pour les envoyer.";
  }
  return annonce + u"Cliquez sur \"3> Envoi le CD\" pour les envoyer vers l'album \"" +
         state.envoi.Cible()->album.nom_album + u"\".";
}

std::u16string QuestionFermetureRipNonEnvoye(const RipperState& state) {
  const std::vector<int> a_envoyer = state.envoi.AEnvoyer();
  return u"Le rip de \"" + state.album_en_cours.nom_album +
         u"\" n'a pas été entièrement envoyé vers Quavermill : " + Decimal(a_envoyer.size()) +
         u" piste(s) non envoyée(s) (pistes " + ListeNumeros(a_envoyer) +
         u").\r\nSes fichiers restent dans le dossier temporaire : au prochain démarrage, \"3> "
         u"Envoi le CD\" pourra les envoyer.\r\nFermer quand même ?";
}

}  // namespace qm::workflow
