#include "app/workflow/SendWorkflow.h"

#include <optional>
#include <system_error>

#include "app/catalogue/CatalogueQueries.h"
#include "app/catalogue/Uploads.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/SendOutcome.h"
#include "app/workflow/SendProgress.h"
#include "common/TextCodec.h"
#include "common/TextRules.h"

namespace qm::workflow {
namespace {

std::u16string Decimal(int64_t n) { return text::DecodeUsAscii(std::to_string(n)); }

std::u16string PathText(const std::filesystem::path& path) {
  return text::DecodeUtf8(path.string());
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Brings the window back to idle however the send ends, an escaping error included.
class SendingState {
 public:
  explicit SendingState(const WorkflowContext& ctx) : ctx_(ctx) {
    ctx_.view.ShowSendPanel(true);
    ctx_.state.bool_envoi_en_cours = true;
    ctx_.state.bool_stopper_envoi_piste = false;
    ctx_.view.SetSendStopEnabled(true);
  }
  ~SendingState() {
    ctx_.state.bool_envoi_en_cours = false;
    ctx_.view.ShowSendPanel(false);
    ctx_.view.SetSendStopEnabled(false);
  }
  SendingState(const SendingState&) = delete;
  SendingState& operator=(const SendingState&) = delete;

 private:
  const WorkflowContext& ctx_;
};

void SaveId3v1(const WorkflowContext& ctx, const std::filesystem::path& chemin,
               const std::u16string& titre, int32_t numero) {
  const cddb::Album& album = ctx.state.album_en_cours;
  tags::TID3v1Tag& v1 = ctx.state.tag_id3v1;
  v1.Title = titre;
  v1.Artist = album.artiste;
  v1.Album = album.nom_album;
  v1.Year = album.date_edition;
  v1.Comment = kTagComment;
  v1.Track = static_cast<uint8_t>(numero & 0xFF);
  v1.Genre = album.genre;
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 2");
  const int32_t r1 = v1.SaveToFile(chemin, false);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 3");
  if (r1 != 0) ctx.view.ajouter_log(u"Error saving ID3v1 tag, error code: " + Decimal(r1));
}

// The picture's MIME type from its upper-cased extension.
std::u16string MimeOf(const std::filesystem::path& cover) {
  const std::string extension = AsciiUpper(cover.extension().string());
  return extension == ".JPG" || extension == ".JPEG" ? u"image/jpeg" : u"";
}

void SetId3v2Frames(const WorkflowContext& ctx, const std::u16string& titre, int32_t numero) {
  const cddb::Album& album = ctx.state.album_en_cours;
  tags::TID3v2Tag& v2 = ctx.state.tag_id3v2;
  v2.DeleteAllFrames();
  v2.SetUnicodeText(u"TIT2", titre);
  v2.SetUnicodeText(u"TPE1", album.artiste);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 5");
  v2.SetUnicodeText(u"TALB", album.nom_album);
  v2.SetUnicodeText(u"TYER", album.date_edition);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 6");
  v2.SetUnicodeText(u"TCON", album.genre);
  v2.SetUnicodeText(u"TRCK", Decimal(numero));
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 7");
  v2.SetUnicodeComment(u"COMM", kTagComment, tags::StringToLanguageID(u"eng"), u"");
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 8");
  const std::filesystem::path cover = CheminJaquette(ctx.state);
  if (FileExists(cover)) {
    ctx.view.ajouter_log(u"ajouter_tag_mp3 - 9");
    const std::u16string mime = MimeOf(cover);
    ctx.view.ajouter_log(u"ajouter_tag_mp3 - 10");
    v2.SetUnicodeCoverPictureFromFile(v2.AddFrame(u"APIC"), u"Cover", cover, mime, 3);
  }
}

// The send bar, moved track by track and, during each upload, with its bytes.
class BarreEnvoi {
 public:
  BarreEnvoi(WindowView& view, size_t pistes) : view_(view), progress_(pistes) {}

  void Commencer() {
    view_.SetSendProgressText(u"");
    Montrer(0);
  }
  void Etiquettes(int row) {
    row_ = row;
    view_.SetSendProgressText(progress_.TexteEtiquettes(row));
  }
  void Televersement(int row) {
    row_ = row;
    view_.SetSendProgressText(progress_.TexteEnvoi(row));
    Montrer(SendProgress::Etiquetee(row));
  }
  void Octets(uint64_t sent, uint64_t total) {
    view_.SetSendProgressText(progress_.Texte(row_, sent, total));
    Montrer(SendProgress::Pendant(row_, sent, total));
  }
  void Terminee(int row) { Montrer(SendProgress::Terminee(row)); }
  void Finir() { Montrer(progress_.Maximum()); }

 private:
  void Montrer(int position) { view_.SetSendProgress(position, progress_.Maximum()); }

  WindowView& view_;
  SendProgress progress_;
  int row_ = 1;
};

// Track n's state in the grid's send column.
void MontrerEtat(const WorkflowContext& ctx, int n) {
  const PisteDuRip& piste = ctx.state.envoi.Piste(n);
  ctx.view.SetEtatEnvoi(n, TexteEtat(piste),
                        piste.etat == EtatPiste::kEchec || piste.etat == EtatPiste::kIllisible);
}

void Noter(const WorkflowContext& ctx, int n, EtatPiste etat, std::u16string raison = {}) {
  ctx.state.envoi.Noter(n, etat, std::move(raison));
  MontrerEtat(ctx, n);
}

std::u16string RaisonDe(catalogue::Livraison livraison) {
  return livraison == catalogue::Livraison::kRefusee ? u"refusée par le serveur"
                                                      : u"serveur injoignable";
}

// One track of the rip: tags, the file check, the upload; its fate in the record.
void SendTrack(const WorkflowContext& ctx, catalogue::Uploads& uploads, BarreEnvoi& barre,
               const CibleEnvoi& cible, int row) {
  const std::u16string titre = ctx.view.GridTitle(row);
  const auto& files = ctx.state.album_en_cours.liste_fichier_pistes;
  const std::u16string chemin_text =
      static_cast<size_t>(row - 1) < files.size() ? files[static_cast<size_t>(row - 1)] : u"";
  const std::filesystem::path chemin(text::EncodeUtf8(chemin_text));
  // Wraps as the 32-bit number always did, without overflowing on a huge count.
  const auto numero = static_cast<int32_t>(int64_t{cible.base} + row);
  barre.Etiquettes(row);
  ctx.view.ajouter_log(u"Btn_envoi_pisteClick 1 " + chemin_text);
  // The file is checked before it is tagged: saving a tag creates a missing file, which
  // would then be sent holding nothing but the tag, and a track left as ".tmp" by an
  // interrupted rewrite must be back under its name to receive its tags.
  if (!verifier_fichier_piste(ctx, chemin)) {
    Noter(ctx, row, EtatPiste::kEchec, u"fichier introuvable");
    barre.Terminee(row);
    return;
  }
  try {
    ajouter_tag_mp3(ctx, chemin, titre, numero);
  } catch (const std::exception&) {
    ctx.view.ajouter_log(u"ajout impossible de tag MP3 " + chemin_text);
  }
  ctx.view.ajouter_log(u"Btn_envoi_pisteClick 2 " + chemin_text);
  barre.Televersement(row);
  try {
    const catalogue::Livraison livraison =
        uploads.envoyer_piste(cible.album.id_album, numero, titre, chemin);
    if (livraison == catalogue::Livraison::kAcceptee) {
      Noter(ctx, row, EtatPiste::kEnvoyee);
    } else {
      Noter(ctx, row, EtatPiste::kEchec, RaisonDe(livraison));
    }
  } catch (const catalogue::RequestCancelled&) {
    throw;
  } catch (const std::exception& error) {
    // The file is there but cannot be read (another program holds it, ...).
    ctx.view.ajouter_log(titre + u" - erreur d'envoi " + text::DecodeUtf8(error.what()));
    Noter(ctx, row, EtatPiste::kEchec, u"fichier illisible");
  }
  barre.Terminee(row);
}

// Every track not yet stored, in disc order, until the operator's stop.
void EnvoyerPistes(const WorkflowContext& ctx, catalogue::Uploads& uploads, BarreEnvoi& barre,
                   const CibleEnvoi& cible) {
  const EnvoiDuRip& envoi = ctx.state.envoi;
  const int rows = static_cast<int>(envoi.Pistes()) + 1;
  barre.Commencer();
  for (int row = 1; row < rows && !ctx.state.bool_stopper_envoi_piste; ++row) {
    const EtatPiste etat = envoi.Piste(row).etat;
    if (etat == EtatPiste::kIllisible) {
      ctx.view.ajouter_log(u"Piste " + Decimal(row) + u" illisible sur le CD : non envoyée");
    }
    if (etat == EtatPiste::kEnvoyee || etat == EtatPiste::kIllisible) {
      barre.Terminee(row);
      continue;
    }
    SendTrack(ctx, uploads, barre, cible, row);
  }
  // The cover's upload fills the last span.
  barre.Televersement(rows);
}

// A question answered No before the first send: nothing went, and the window says so.
std::nullopt_t EnvoiRenonce(const WorkflowContext& ctx, const catalogue::AlbumQM& album) {
  const std::u16string text = MessageEnvoiRenonce(album);
  ctx.view.ajouter_log(text);
  ctx.view.SetStatusText(text);
  return std::nullopt;
}

// The album, the numbering and the operator's consent for the first send of a rip;
// nothing when the send must not start.
std::optional<CibleEnvoi> ChoisirCible(const WorkflowContext& ctx) {
  // One send keeps to the album selected when it starts, whatever the operator picks
  // meanwhile; without a selected album there is nowhere to send to.
  const int selected = ctx.view.SelectedAlbumIndex();
  if (selected < 0 || static_cast<size_t>(selected) >= ctx.state.tableau_album.size()) {
    ctx.dialogs.ShowMessage(kNoAlbumSelectedMessage);
    return std::nullopt;
  }
  const catalogue::AlbumQM album = ctx.state.tableau_album[static_cast<size_t>(selected)];
  // Tracks ripped with silence in place of what could not be read, tracks not read at
  // all, and tracks added to an album that already holds some go only when the
  // operator says so.
  if (!ctx.state.pistes_endommagees.empty() &&
      !ctx.dialogs.Confirm(QuestionEnvoiDegats(ctx.state.pistes_endommagees))) {
    return EnvoiRenonce(ctx, album);
  }
  const std::vector<int> illisibles = ctx.state.envoi.Illisibles();
  if (!illisibles.empty() && !ctx.dialogs.Confirm(QuestionPistesIllisibles(illisibles))) {
    return EnvoiRenonce(ctx, album);
  }
  if (album.nb_piste > 0 &&
      !ctx.dialogs.Confirm(QuestionAlbumNonVide(album, ctx.state.envoi.Pistes()))) {
    return EnvoiRenonce(ctx, album);
  }
  return CibleEnvoi{album, album.nb_piste};
}

// The closing line in the log and the status bar, and the whole outcome in the window.
void Annoncer(const WorkflowContext& ctx, const std::u16string& text, const CibleEnvoi& cible,
              Disponibilite disponibilite, const std::u16string& reponse = {}) {
  ctx.view.ajouter_log(text);
  ctx.view.SetStatusText(text);
  IssueEnvoi issue{ctx.state.envoi.Pistes(), cible.album.nom_album, {}, disponibilite, reponse};
  for (const int n : ctx.state.envoi.NonEnvoyees()) {
    const PisteDuRip& piste = ctx.state.envoi.Piste(n);
    issue.manquantes.push_back(
        {n, ctx.view.GridTitle(n), TexteEtat(piste), piste.etat != EtatPiste::kIllisible});
  }
  ctx.view.MontrerIssueEnvoi(
      TexteIssueEnvoi(issue),
      issue.manquantes.empty() && disponibilite != Disponibilite::kNonConfirmee);
}

// Asks the catalogue to make the album available, and says what it answered: `ligne`
// after `bilan` once it confirmed, its own answer when it did not.
void RendreDisponible(const WorkflowContext& ctx, catalogue::CatalogueQueries& queries,
                      const CibleEnvoi& cible, const std::u16string& bilan,
                      const std::u16string& ligne, Disponibilite disponibilite) {
  const catalogue::ReponseDisponibilite reponse =
      queries.rendre_album_disponible(cible.album.id_album);
  if (reponse.confirmee) {
    ctx.state.envoi.NoterDisponible();
    Annoncer(ctx, bilan + ligne, cible, disponibilite);
    return;
  }
  Annoncer(ctx,
           bilan + u" Album non confirmé disponible par Quavermill, qui a répondu : « " +
               reponse.reponse + u" ».",
           cible, Disponibilite::kNonConfirmee, reponse.reponse);
}

// The operator kept the album as it is: said as the catalogue has it, from what this rip's
// sends did and what the album held before.
void GarderAlbum(const WorkflowContext& ctx, const CibleEnvoi& cible, const std::u16string& bilan) {
  const std::u16string ensuite =
      u" : cliquez à nouveau sur \"3> Envoi le CD\" pour envoyer les pistes manquantes.";
  if (ctx.state.envoi.Disponible()) {
    Annoncer(
        ctx,
        bilan + u" Album toujours disponible, rendu disponible par un envoi précédent" + ensuite,
        cible, Disponibilite::kRestee);
  } else if (cible.base > 0) {
    Annoncer(ctx,
             bilan + u" Album non rendu disponible par cet envoi, tel qu'il était dans Quavermill" +
                 ensuite,
             cible, Disponibilite::kInchangee);
  } else {
    Annoncer(ctx, bilan + u" Album non rendu disponible" + ensuite, cible,
             Disponibilite::kNonRendue);
  }
}

// After the tracks and the cover: the album made available, as the operator decides
// when tracks are missing, and the window told what happened.
void Conclure(const WorkflowContext& ctx, catalogue::Transport& transport,
              const CibleEnvoi& cible) {
  const std::vector<int> non_envoyees = ctx.state.envoi.NonEnvoyees();
  const size_t pistes = ctx.state.envoi.Pistes();
  const std::u16string bilan = BilanEnvoi(non_envoyees, pistes);
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  if (ctx.state.bool_stopper_envoi_piste) {
    // The operator's own stop: the album is made available as it stands, and told.
    ctx.view.ajouter_log(u"Arrêt de l'envoi des pistes.");
    RendreDisponible(ctx, queries, cible, bilan, u" Album rendu disponible.",
                     Disponibilite::kRendue);
    if (!non_envoyees.empty() && ctx.state.envoi.Disponible()) {
      ctx.dialogs.ShowMessage(bilan + u"\r\nL'album a été rendu disponible sans elles ; cliquez à "
                              u"nouveau sur \"3> Envoi le CD\" pour les envoyer.");
    }
    return;
  }
  if (non_envoyees.empty()) {
    ctx.view.ajouter_log(u"Envoi de toutes les pistes MP3 terminé.");
    RendreDisponible(ctx, queries, cible, bilan, u" Album rendu disponible.",
                     Disponibilite::kRendue);
    return;
  }
  if (ctx.dialogs.Confirm(QuestionDisponibilite(non_envoyees, pistes))) {
    RendreDisponible(ctx, queries, cible, bilan, u" Album rendu disponible sans elles.",
                     Disponibilite::kRendueSansElles);
  } else {
    GarderAlbum(ctx, cible, bilan);
  }
}

}  // namespace

std::filesystem::path CheminJaquette(const RipperState& state) {
  return state.chem_temporaire / "jaquette.jpg";
}

void ajouter_tag_mp3(const WorkflowContext& ctx, const std::filesystem::path& chemin,
                     const std::u16string& titre, int32_t numero) {
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 1");
  SaveId3v1(ctx, chemin, titre, numero);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 4");
  SetId3v2Frames(ctx, titre, numero);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 11");
  const int32_t r2 = ctx.state.tag_id3v2.SaveToFile(chemin);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 12");
  if (r2 != 0) {
    ctx.view.ajouter_log(u"Error saving ID3v2 tag, error code: " + Decimal(r2) + u"\r\n" +
                         tags::TagErrorCodeToText(r2));
  }
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 13");
}

bool verifier_fichier_piste(const WorkflowContext& ctx, const std::filesystem::path& chemin) {
  if (FileExists(chemin)) return true;
  const std::u16string chemin_text = PathText(chemin);
  std::filesystem::path tmp = chemin;
  tmp += ".tmp";
  if (FileExists(tmp)) {
    ctx.view.ajouter_log(u"renommage du tmp en mp3 " + chemin_text);
    std::error_code ignored;
    std::filesystem::rename(tmp, chemin, ignored);
    ctx.view.ajouter_log(u"renommage terminé " + chemin_text);
    return true;
  }
  ctx.view.ajouter_log(u"Problème la piste est introuvable");
  ctx.dialogs.ShowMessage(u"La piste à envoyer n'est pas accessible \"" + chemin_text +
                          u"\", vous devrez soit supprimer l'album et réessayer soit passer par "
                          u"le Backoffice\r\npour rajouter manuellement la piste");
  return false;
}

void Btn_envoi_pisteClick(const WorkflowContext& ctx) {
  const Occupation occupation(ctx, Activite::kEnvoi);
  if (!occupation) return;
  EnvoiDuRip& envoi = ctx.state.envoi;
  if (envoi.Pistes() == 0) return;  // no complete rip of this disc
  const bool reprise = envoi.Cible().has_value();
  if (!reprise) {
    std::optional<CibleEnvoi> cible = ChoisirCible(ctx);
    if (!cible) return;
    envoi.Cibler(std::move(*cible));
  }
  const CibleEnvoi cible = *envoi.Cible();

  ctx.view.SetSendButtonEnabled(false);
  ctx.view.ajouter_log(u"Envoi des pistes MP3 vers le serveur");
  if (reprise) {
    ctx.view.ajouter_log(u"Reprise de l'envoi vers l'album " + cible.album.nom_album +
                         u" : pistes " + ListeNumeros(envoi.NonEnvoyees()));
  }
  SendingState sending(ctx);
  catalogue::Transport transport = ctx.MakeTransport();
  BarreEnvoi barre(ctx.view, envoi.Pistes());
  catalogue::Uploads uploads(
      transport, ctx.state.var_url_serveur,
      [&barre](uint64_t sent, uint64_t total) { barre.Octets(sent, total); },
      [&state = ctx.state] { return state.bool_stopper_envoi_piste; });
  EnvoyerPistes(ctx, uploads, barre, cible);
  uploads.envoyer_jaquette(cible.album.id_album, CheminJaquette(ctx.state));
  Conclure(ctx, transport, cible);
  // The rip's record says what became of each track.
  RipperState& s = ctx.state;
  if (s.rapport_rip) {
    EcrireRapportRip(*s.rapport_rip, envoi, s.chem_temporaire, s.dossier_config, ctx.view);
  }
  barre.Finir();
  ctx.view.SetSendButtonEnabled(envoi.Incomplet());
}

void AfficherEtatsEnvoi(const WorkflowContext& ctx) {
  for (int n = 1; static_cast<size_t>(n) <= ctx.state.envoi.Pistes(); ++n) MontrerEtat(ctx, n);
}

std::u16string QuestionAlbumNonVide(const catalogue::AlbumQM& album, size_t pistes) {
  const int64_t first = int64_t{album.nb_piste} + 1;
  const int64_t last = int64_t{album.nb_piste} + static_cast<int64_t>(pistes);
  return u"L'album \"" + album.nom_album + u"\" contient déjà " + Decimal(album.nb_piste) +
         u" piste(s) dans Quavermill : les pistes de ce CD y seront ajoutées sous les numéros " +
         Decimal(first) + u" à " + Decimal(last) +
         u".\r\nOui : c'est le disque suivant d'un coffret. Non : ce disque y est peut-être "
         u"déjà.\r\nAjouter ces pistes à l'album ?";
}

std::u16string MessageEnvoiRenonce(const catalogue::AlbumQM& album) {
  return u"Envoi non fait : aucune piste n'a été envoyée et l'album \"" + album.nom_album +
         u"\" est inchangé dans Quavermill ; les pistes restent prêtes, cliquez à nouveau sur "
         u"\"3> Envoi le CD\" pour les envoyer.";
}

std::u16string QuestionPistesIllisibles(const std::vector<int>& illisibles) {
  return u"Ces pistes n'ont pas pu être lues sur le CD et ne seront pas envoyées : pistes " +
         ListeNumeros(illisibles) + u".\r\nEnvoyer quand même les autres pistes vers Quavermill ?";
}

std::u16string QuestionDisponibilite(const std::vector<int>& non_envoyees, size_t pistes) {
  return BilanEnvoi(non_envoyees, pistes) +
         u"\r\nRendre quand même l'album disponible sans ces pistes ?";
}

std::u16string BilanEnvoi(const std::vector<int>& non_envoyees, size_t pistes) {
  if (non_envoyees.empty()) {
    return u"Envoi terminé : les " + Decimal(static_cast<int64_t>(pistes)) +
           u" piste(s) sont dans Quavermill.";
  }
  return u"Envoi incomplet : " + Decimal(static_cast<int64_t>(non_envoyees.size())) +
         u" piste(s) sur " + Decimal(static_cast<int64_t>(pistes)) + u" non envoyée(s) (pistes " +
         ListeNumeros(non_envoyees) + u").";
}

}  // namespace qm::workflow
