#include "app/workflow/SendWorkflow.h"

#include <system_error>

#include "app/catalogue/CatalogueQueries.h"
#include "app/catalogue/Uploads.h"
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

// One row of the grid: tags, the file check, the upload.
void SendTrack(const WorkflowContext& ctx, catalogue::Uploads& uploads,
               const catalogue::AlbumQM& album, int row) {
  const std::u16string titre = ctx.view.GridTitle(row);
  const auto& files = ctx.state.album_en_cours.liste_fichier_pistes;
  const std::u16string chemin_text =
      static_cast<size_t>(row - 1) < files.size() ? files[static_cast<size_t>(row - 1)] : u"";
  const std::filesystem::path chemin(text::EncodeUtf8(chemin_text));
  const int32_t numero = album.nb_piste + row;
  ctx.view.ajouter_log(u"Btn_envoi_pisteClick 1 " + chemin_text);
  // The file is checked before it is tagged: saving a tag creates a missing file, which
  // would then be sent holding nothing but the tag, and a track left as ".tmp" by an
  // interrupted rewrite must be back under its name to receive its tags.
  if (!verifier_fichier_piste(ctx, chemin)) {
    ctx.view.SetSendProgress(row, ctx.view.GridRowCount());
    return;
  }
  try {
    ajouter_tag_mp3(ctx, chemin, titre, numero);
  } catch (const std::exception&) {
    ctx.view.ajouter_log(u"ajout impossible de tag MP3 " + chemin_text);
  }
  ctx.view.ajouter_log(u"Btn_envoi_pisteClick 2 " + chemin_text);
  ctx.view.SetSendProgress(row, ctx.view.GridRowCount());
  uploads.envoyer_piste(album.id_album, numero, titre, chemin);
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
  // One send keeps to the album selected when it starts, whatever the operator picks
  // meanwhile; without a selected album there is nowhere to send to.
  const int selected = ctx.view.SelectedAlbumIndex();
  if (selected < 0 || static_cast<size_t>(selected) >= ctx.state.tableau_album.size()) {
    ctx.dialogs.ShowMessage(kNoAlbumSelectedMessage);
    return;
  }
  const catalogue::AlbumQM album = ctx.state.tableau_album[static_cast<size_t>(selected)];
  // Tracks ripped with silence in place of what could not be read go only when the
  // operator says so.
  if (!ctx.state.pistes_endommagees.empty() &&
      !ctx.dialogs.Confirm(QuestionEnvoiDegats(ctx.state.pistes_endommagees))) {
    return;
  }

  ctx.view.SetSendButtonEnabled(false);
  ctx.view.ajouter_log(u"Envoi des pistes MP3 vers le serveur");
  SendingState sending(ctx);
  catalogue::Transport transport = ctx.MakeTransport();
  catalogue::Uploads uploads(transport, ctx.state.var_url_serveur, ctx.view);
  const int rows = ctx.view.GridRowCount();
  ctx.view.SetSendProgress(0, rows);
  for (int row = 1; row < rows && !ctx.state.bool_stopper_envoi_piste; ++row) {
    SendTrack(ctx, uploads, album, row);
  }
  ctx.view.SetSendProgress(rows, rows);
  uploads.envoyer_jaquette(album.id_album, CheminJaquette(ctx.state));
  ctx.view.ajouter_log(ctx.state.bool_stopper_envoi_piste
                           ? u"Arrêt de l'envoi des pistes."
                           : u"Envoi de toutes les pistes MP3 terminé.");
  catalogue::CatalogueQueries(transport, ctx.state.var_url_serveur)
      .rendre_album_disponible(album.id_album);
}

}  // namespace qm::workflow
