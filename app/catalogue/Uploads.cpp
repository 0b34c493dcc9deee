/*
 * Builds the multipart forms for track and cover uploads and posts them through
 * Transport::requete_envoi, which retries while the server cannot be reached or answers 5xx.
 * Poster puts the progress callback and the stop check on every request. ReplyText turns the
 * returned HttpReply into text, into empty text for a 4xx refusal, or into nothing. envoyer_piste
 * maps that result and the failure kind to a Livraison, while envoyer_jaquette only writes its
 * verdict to the log. Every form starts with the "method" and "id_album" fields from FormForAlbum.
 */
#include "app/catalogue/Uploads.h"

#include <algorithm>

#include "app/catalogue/HttpClient.h"
#include "app/catalogue/WireText.h"
#include "common/TextCodec.h"

namespace qm::catalogue {
namespace {

constexpr char kFileContentType[] = "multipart/form-data";

std::unique_ptr<formulaire_multipart> FormForAlbum(const std::u16string& id_album) {
  auto form = std::make_unique<formulaire_multipart>();
  form->AddText("method", "post");
  // The album identifier goes out as Windows-1252 bytes, the same encoding the replies are read
  // in.
  form->AddText("id_album", text::EncodeWindows1252(id_album));
  return form;
}

std::u16string FileNameOf(const std::filesystem::path& path) {
  return text::DecodeUtf8(path.filename().string());
}

}  // namespace

Uploads::Uploads(Transport& transport, std::string var_url_serveur, UploadProgress progress,
                 std::function<bool()> stop)
    : transport_(transport),
      var_url_serveur_(std::move(var_url_serveur)),
      progress_(std::move(progress)),
      stop_(std::move(stop)) {}

HttpReply Uploads::Poster(const std::string& url, formulaire_multipart& form) {
  HttpRequest request;
  request.url = url;
  // The request keeps only a pointer to the form, so the form must outlive the call; stop_ serves
  // both as the exchange's own stop and as the retry pause's stop.
  request.body = &form;
  request.content_type = form.ContentType();
  request.on_upload_progress = progress_;
  request.stop = stop_;
  return transport_.requete_envoi(url, request, stop_);
}

std::optional<std::u16string> Uploads::ReplyText(const HttpReply& reply) {
  if (reply.outcome == HttpOutcome::kAnswered) return flux_vers_chaine(reply.body);
  // A 4xx refusal becomes empty text so that callers count it as a refusal (kRefusee), not as a
  // missing reply; a 404, for instance, gives u"". Every other outcome, such as cancelled, aborted
  // or 5xx after a stopped pause, gives nullopt.
  if (reply.outcome == HttpOutcome::kFailed && reply.status >= 400 && reply.status < 500) {
    return u"";
  }
  return std::nullopt;
}

std::optional<std::u16string> Uploads::envoyer_formulaire(
    const std::string& url, std::unique_ptr<formulaire_multipart> form) {
  return ReplyText(Poster(url, *form));
}

Livraison Uploads::envoyer_piste(const std::u16string& id_album, int32_t num_piste,
                                 const std::u16string& titre, const std::filesystem::path& chemin) {
  auto form = FormForAlbum(id_album);
  form->AddText("num_piste", std::to_string(num_piste));
  // As the catalogue's own pages submit a title: characters outside Windows-1252 as
  // character references, so that none is lost to a "?".
  form->AddText("filename", encoder_url(text::EncodeWindows1252WithReferences(titre)));
  form->AddFile("file", chemin, kFileContentType);
  const HttpReply http =
      Poster(var_url_serveur_ + "/application/ripper/audio_fonction_ripper_upl.php", *form);
  const std::optional<std::u16string> reply = ReplyText(http);
  // The reply must be exactly "1"; no CR or LF is stripped here, unlike envoyer_jaquette.
  const bool accepted = reply == u"1";
  transport_.Log().ajouter_log(accepted ? titre + u" - envoi terminé"
                                        : titre + u" - erreur d'envoi" + reply.value_or(u""));
  if (accepted) return Livraison::kAcceptee;
  // Any other text, including the empty text of a 4xx status, is a refusal.
  if (reply) return Livraison::kRefusee;
  // The stop ended the exchange itself (rather than a pause between two attempts).
  const bool arretee = http.failure == HttpFailure::kAborted && stop_ && stop_();
  return arretee ? Livraison::kArretee : Livraison::kSansReponse;
}

void Uploads::envoyer_jaquette(const std::u16string& id_album,
                               const std::filesystem::path& chemin) {
  std::error_code ignored;
  // A missing or non-regular file is skipped without a post or a log line; the error_code keeps
  // is_regular_file from throwing.
  if (!std::filesystem::is_regular_file(chemin, ignored)) return;
  auto form = FormForAlbum(id_album);
  form->AddFile("file", chemin, kFileContentType);
  std::u16string reply =
      envoyer_formulaire(
          var_url_serveur_ + "/application/ripper/audio_fonction_ripper_jaquette_upl.php",
          std::move(form))
          .value_or(u"");
  // Line breaks are removed first, so a reply of "1\r\n" counts as accepted; when no reply came,
  // the empty text is logged after "erreur d'envoi".
  std::erase_if(reply, [](char16_t c) { return c == u'\r' || c == u'\n'; });
  const std::u16string name = FileNameOf(chemin);
  transport_.Log().ajouter_log(reply == u"1" ? name + u" - envoi terminé"
                                             : name + u" - erreur d'envoi" + reply);
}

}  // namespace qm::catalogue
