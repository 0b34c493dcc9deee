// The uploads of the send: each track file and the cover picture are posted to the
// catalogue server as "multipart/form-data", through the proxy settings of every
// request. An upload that gets no reply or a 5xx one is retried by the transport's
// rule (failure line, caption, marker file, pause); the stop check given here ends
// the pause and the upload with it. The server answers "1" when it accepted the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/catalogue/MultipartForm.h"
#include "app/catalogue/Transport.h"
#include "app/catalogue/WindowPorts.h"

namespace qm::catalogue {

// What became of one upload.
enum class Livraison {
  kAcceptee,    // the server answered "1"
  kRefusee,     // the server answered something else, or a 4xx status
  kSansReponse, // no reply: the server stayed away until the cancel signal or a retry
                // pause's stop
  kArretee,     // the stop ended the upload under way before the server answered
};

// Told, while a file goes out, the bytes of the request sent so far and its length.
using UploadProgress = std::function<void(uint64_t sent, uint64_t total)>;

class Uploads {
 public:
  // `progress` (optional) follows each upload's bytes; `stop` (optional) is asked while
  // an upload goes out or waits for its reply, and during each retry pause: true ends
  // the upload unsent at once, whatever the server does.
  Uploads(Transport& transport, std::string var_url_serveur, UploadProgress progress = {},
          std::function<bool()> stop = {});

  // Posts the form to `url`; the reply read as Windows-1252 (empty for a 4xx status),
  // nothing when no reply came.
  std::optional<std::u16string> envoyer_formulaire(const std::string& url,
                                                   std::unique_ptr<formulaire_multipart> form);

  // Uploads one track file as track `num_piste` of the album, its title URL-encoded in
  // the "filename" field (in Windows-1252, each character outside it as a decimal
  // character reference "&#NNNN;"); the verdict goes to the log. Throws std::runtime_error when
  // the file exists but cannot be opened.
  Livraison envoyer_piste(const std::u16string& id_album, int32_t num_piste,
                          const std::u16string& titre, const std::filesystem::path& chemin);

  // Uploads the cover picture when the file exists; the verdict goes to the log.
  void envoyer_jaquette(const std::u16string& id_album, const std::filesystem::path& chemin);

 private:
  // Posts the form through the transport's retry rule, with the progress and stop check.
  HttpReply Poster(const std::string& url, formulaire_multipart& form);
  // The reply read as Windows-1252 (empty for a 4xx status); nothing when none came.
  static std::optional<std::u16string> ReplyText(const HttpReply& reply);

  Transport& transport_;
  std::string var_url_serveur_;
  UploadProgress progress_;
  std::function<bool()> stop_;
};

}  // namespace qm::catalogue
