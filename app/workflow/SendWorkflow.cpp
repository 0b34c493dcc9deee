#include "app/workflow/SendWorkflow.h"

#include <optional>
#include <system_error>

#include "app/catalogue/CatalogueQueries.h"
#include "app/catalogue/Uploads.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/SendOutcome.h"
#include "app/workflow/SendProgress.h"
#include "app/workflow/TrackGrid.h"
#include "app/workflow/TrackFileCheck.h"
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

constexpr char16_t kEtiquettesNonEcrites[] = u"étiquettes non écrites";

std::u16string EtiquettesNonEcrites(const std::u16string& raison) {
  return std::u16string(kEtiquettesNonEcrites) + u" (" + raison + u")";
}

// The ID3v1 tag saved; nothing when it was, else why not.
std::optional<std::u16string> SaveId3v1(const WorkflowContext& ctx,
                                        const std::filesystem::path& chemin,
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
  if (r1 == 0) return std::nullopt;
  ctx.view.ajouter_log(u"Error saving ID3v1 tag, error code: " + Decimal(r1));
  return EtiquettesNonEcrites(u"ID3v1, code " + Decimal(r1));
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
                        piste.etat == EtatPiste::kEchec || SansFichierEnvoyable(piste.etat));
}

void Noter(const WorkflowContext& ctx, int n, EtatPiste etat, std::u16string raison = {}) {
  ctx.state.envoi.Noter(n, etat, std::move(raison));
  MontrerEtat(ctx, n);
}

std::u16string RaisonDe(catalogue::Livraison livraison) {
  switch (livraison) {
    case catalogue::Livraison::kRefusee: return u"refusée par le serveur";
    case catalogue::Livraison::kArretee: return u"envoi arrêté";
    case catalogue::Livraison::kAcceptee:
    case catalogue::Livraison::kSansReponse: break;
  }
  return u"serveur injoignable";
}

// Both tags of the track; nothing when they were saved, else why not. A track whose tags
// are not what the send meant them to be must not reach the catalogue.
std::optional<std::u16string> Etiqueter(const WorkflowContext& ctx,
                                        const std::filesystem::path& chemin,
                                        const std::u16string& titre, int32_t numero) {
  const std::u16string chemin_text = PathText(chemin);
  std::optional<std::u16string> echec;
  try {
    echec = ajouter_tag_mp3(ctx, chemin, titre, numero);
  } catch (const std::exception& error) {
    ctx.view.ajouter_log(u"ajout impossible de tag MP3 " + chemin_text);
    echec = EtiquettesNonEcrites(text::DecodeUtf8(error.what()));
  }
  ctx.view.ajouter_log(u"Btn_envoi_pisteClick 2 " + chemin_text);
  return echec;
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
  if (std::optional<std::u16string> echec = Etiqueter(ctx, chemin, titre, numero)) {
    ctx.view.ajouter_log(u"Piste " + Decimal(row) + u" non envoyée : " + *echec);
    Noter(ctx, row, EtatPiste::kEchec, std::move(*echec));
    barre.Terminee(row);
    return;
  }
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
    if (etat == EtatPiste::kIncomplete) {
      ctx.view.ajouter_log(u"Piste " + Decimal(row) + u" incomplète : non envoyée");
    }
    if (etat == EtatPiste::kEnvoyee || SansFichierEnvoyable(etat)) {
      barre.Terminee(row);
      continue;
    }
    SendTrack(ctx, uploads, barre, cible, row);
  }
  // The cover's upload fills the last span.
  barre.Televersement(rows);
}

// The album's track count as the catalogue holds it now: tracks may have been added
// since the search (another workstation, an earlier send), and the numbering and the
// question about a non-empty album follow it. The search's count stays when the
// catalogue no longer lists the album under its name.
void RelireNombrePistes(const WorkflowContext& ctx, catalogue::AlbumQM& album) {
  catalogue::Transport transport = ctx.MakeTransport();
  const std::optional<catalogue::AlbumQM> now =
      catalogue::CatalogueQueries(transport, ctx.state.var_url_serveur).relire_album(album);
  if (now && now->nb_piste != album.nb_piste) {
    ctx.view.ajouter_log(u"L'album \"" + album.nom_album + u"\" contient maintenant " +
                         Decimal(now->nb_piste) + u" piste(s) dans Quavermill.");
    album.nb_piste = now->nb_piste;
  }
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
  catalogue::AlbumQM album = ctx.state.tableau_album[static_cast<size_t>(selected)];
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
  const std::vector<int> incompletes = ctx.state.envoi.Incompletes();
  if (!incompletes.empty() && !ctx.dialogs.Confirm(QuestionPistesIncompletes(incompletes))) {
    return EnvoiRenonce(ctx, album);
  }
  RelireNombrePistes(ctx, album);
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
        {n, ctx.view.GridTitle(n), TexteEtat(piste), !SansFichierEnvoyable(piste.etat)});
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

// A disc that no lookup named: its album is the catalogue album the operator typed and
// chose, and its tags (TALB and the ID3v1 album) carry that name rather than nothing.
void NommerAlbumSaisi(const WorkflowContext& ctx, const CibleEnvoi& cible) {
  std::u16string& nom_album = ctx.state.album_en_cours.nom_album;
  if (!Trim(nom_album).empty()) return;
  nom_album = cible.album.nom_album;
  ctx.view.ajouter_log(u"Nom album :" + nom_album);
}

// The titles of the tracks about to be sent, checked: a blank one, or one that is still
// its file's name, goes only when the operator says so (default No).
bool TitresAcceptes(const WorkflowContext& ctx) {
  const auto& files = ctx.state.album_en_cours.liste_fichier_pistes;
  std::vector<TitreProvisoireDePiste> provisoires;
  for (const int n : ctx.state.envoi.AEnvoyer()) {
    const std::u16string titre = ctx.view.GridTitle(n);
    const std::u16string fichier =
        static_cast<size_t>(n - 1) < files.size() ? files[static_cast<size_t>(n - 1)] : u"";
    if (TitreProvisoire(titre, fichier)) provisoires.push_back({n, Trim(titre)});
  }
  return provisoires.empty() || ctx.dialogs.Confirm(QuestionTitresProvisoires(provisoires));
}

// One line in the log before the tracks go, when titles hold characters that
// Windows-1252 lacks: those fields carry them as character references.
void SignalerReferences(const WorkflowContext& ctx) {
  std::vector<int> pistes;
  for (const int n : ctx.state.envoi.AEnvoyer()) {
    if (!text::FitsWindows1252(ctx.view.GridTitle(n))) pistes.push_back(n);
  }
  if (!pistes.empty()) ctx.view.ajouter_log(LigneReferencesCaracteres(pistes));
}

// The cover, unless the operator stopped the send: a stop ends every upload at once,
// and the next send takes the cover along with the missing tracks.
void EnvoyerJaquette(const WorkflowContext& ctx, catalogue::Uploads& uploads,
                     const CibleEnvoi& cible) {
  const std::filesystem::path jaquette = CheminJaquette(ctx.state);
  if (!ctx.state.bool_stopper_envoi_piste) {
    uploads.envoyer_jaquette(cible.album.id_album, jaquette);
  } else if (FileExists(jaquette)) {
    ctx.view.ajouter_log(u"Jaquette non envoyée : envoi arrêté.");
  }
}

constexpr char16_t kRenvoyer[] =
    u" Album non rendu disponible : cliquez à nouveau sur \"3> Envoi le CD\" pour envoyer les "
    u"pistes manquantes.";

// After the tracks and the cover: the album made available when every track is stored,
// or when some are and the operator says so (after a stop as after failures); never when
// none is. The window is told what happened.
void Conclure(const WorkflowContext& ctx, catalogue::Transport& transport,
              const CibleEnvoi& cible) {
  const EnvoiDuRip& envoi = ctx.state.envoi;
  const std::vector<int> non_envoyees = envoi.NonEnvoyees();
  const size_t pistes = envoi.Pistes();
  const std::u16string bilan = BilanEnvoi(non_envoyees, pistes);
  catalogue::CatalogueQueries queries(transport, ctx.state.var_url_serveur);
  if (ctx.state.bool_stopper_envoi_piste) ctx.view.ajouter_log(u"Arrêt de l'envoi des pistes.");
  if (non_envoyees.empty()) {
    if (!ctx.state.bool_stopper_envoi_piste) {
      ctx.view.ajouter_log(u"Envoi de toutes les pistes MP3 terminé.");
    }
    RendreDisponible(ctx, queries, cible, bilan, u" Album rendu disponible.",
                     Disponibilite::kRendue);
    return;
  }
  if (non_envoyees.size() == pistes) {
    Annoncer(ctx, bilan + u" Aucune piste n'est enregistrée :" + kRenvoyer, cible,
             Disponibilite::kNonRendue);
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

std::optional<std::u16string> ajouter_tag_mp3(const WorkflowContext& ctx,
                                              const std::filesystem::path& chemin,
                                              const std::u16string& titre, int32_t numero) {
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 1");
  std::optional<std::u16string> echec = SaveId3v1(ctx, chemin, titre, numero);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 4");
  SetId3v2Frames(ctx, titre, numero);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 11");
  const int32_t r2 = ctx.state.tag_id3v2.SaveToFile(chemin);
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 12");
  if (r2 != 0) {
    ctx.view.ajouter_log(u"Error saving ID3v2 tag, error code: " + Decimal(r2) + u"\r\n" +
                         tags::TagErrorCodeToText(r2));
    echec = EtiquettesNonEcrites(tags::TagErrorCodeToText(r2));
  }
  ctx.view.ajouter_log(u"ajouter_tag_mp3 - 13");
  return echec;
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
  if (!TitresAcceptes(ctx)) {
    ctx.view.ajouter_log(kEnvoiRenonceTitres);
    ctx.view.SetStatusText(kEnvoiRenonceTitres);
    return;
  }
  const bool reprise = envoi.Cible().has_value();
  if (!reprise) {
    std::optional<CibleEnvoi> cible = ChoisirCible(ctx);
    if (!cible) return;
    envoi.Cibler(std::move(*cible));
  }
  const CibleEnvoi cible = *envoi.Cible();
  NommerAlbumSaisi(ctx, cible);

  ctx.view.SetSendButtonEnabled(false);
  ctx.view.ajouter_log(u"Envoi des pistes MP3 vers le serveur");
  if (reprise) {
    ctx.view.ajouter_log(u"Reprise de l'envoi vers l'album " + cible.album.nom_album +
                         u" : pistes " + ListeNumeros(envoi.NonEnvoyees()));
  }
  SignalerReferences(ctx);
  SendingState sending(ctx);
  catalogue::Transport transport = ctx.MakeTransport();
  BarreEnvoi barre(ctx.view, envoi.Pistes());
  catalogue::Uploads uploads(
      transport, ctx.state.var_url_serveur,
      [&barre](uint64_t sent, uint64_t total) { barre.Octets(sent, total); },
      [&state = ctx.state] { return state.bool_stopper_envoi_piste; });
  EnvoyerPistes(ctx, uploads, barre, cible);
  EnvoyerJaquette(ctx, uploads, cible);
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

}  // namespace qm::workflow
