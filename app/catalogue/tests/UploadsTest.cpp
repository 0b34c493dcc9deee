// The uploads against a loopback peer that sees the exact bytes on the wire.
#include "app/catalogue/Uploads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/catalogue/tests/support/PumpedHttpPeer.h"
#include "app/catalogue/tests/support/RecordingWindow.h"
#include "app/catalogue/tests/support/TinyProxy.h"
#include "platform/MessagePump.h"
#include "tests/support/TestSupport.h"

namespace qm::catalogue {
namespace {

using test::HttpResponse;

// The body of the request, after its head.
std::string BodyOf(const std::string& request) {
  // Skips the four characters of the blank line that ends the head.
  return request.substr(request.find("\r\n\r\n") + 4);
}

// The value of header `name` as it stands on the wire, or empty when no line of the request starts
// with it.
std::string HeaderOf(const std::string& request, const std::string& name) {
  const size_t at = request.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  // Skips the leading CRLF and the ": " around the name: for "Content-Length" the value starts 18
  // characters after the match.
  const size_t from = at + name.size() + 4;
  return request.substr(from, request.find("\r\n", from) - from);
}

// Members are built in declaration order: `home_` before `transport_`, and `peer_` and `progress_`
// before `uploads_`, which reads the peer's URL and captures the progress vector.
class UploadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // From here on the peer only advances while the client pumps messages, so a request that
    // blocked without pumping would never be answered.
    peer_.InstallAsPump();
    test::WriteFile(home_ / "Track3.mp3", mp3_);
    test::WriteFile(home_ / "jaquette.jpg", "\xFF\xD8\xFF\xE0jpeg");
  }
  test::TempDir home_;
  test::RecordingWindow window_;
  CancelSignal cancel_;
  // The recording window serves both of the transport's window ports, so log lines and caption
  // changes land in one object.
  Transport transport_{home_.path(), window_, window_, cancel_};
  test::PumpedHttpPeer peer_;
  // The upload progress reported: bytes sent, body length.
  std::vector<std::pair<uint64_t, uint64_t>> progress_;
  // Each report is kept as it comes, so that the tests can check the last one and the order of all
  // of them.
  Uploads uploads_{transport_, peer_.BaseUrl(),
                   [this](uint64_t sent, uint64_t total) { progress_.emplace_back(sent, total); }};
  // The filler makes the body far larger than the peer's 4096-byte reads, so it reaches the peer
  // over many Steps and can be reported in several progress calls.
  std::string mp3_ =
      std::string("ID3\x04\0\0\0\0\0\0\xFF\xFB\x90\x64", 14) + std::string(70000, '\x55');
};

// Rebuilds the whole multipart body from the random boundary and compares it with what reached the
// peer.
TEST_F(UploadsTest, TrackBodyOnTheWireByteForByte) {
  peer_.responses = {HttpResponse(200, "1")};
  uploads_.envoyer_piste(u"a&1", 13, u"Été 85 / live", home_ / "Track3.mp3");
  ASSERT_EQ(peer_.requests.size(), 1u);
  const std::string& request = peer_.requests[0];
  EXPECT_TRUE(
      request.starts_with("POST /application/ripper/audio_fonction_ripper_upl.php HTTP/1.0\r\n"));
  const std::string content_type = HeaderOf(request, "Content-Type");
  ASSERT_TRUE(content_type.starts_with("multipart/form-data; boundary=--------")) << content_type;
  // The boundary runs from after "boundary=" (nine characters) to the end of the header value.
  const std::string B = content_type.substr(content_type.find("boundary=") + 9);
  // Eight dashes followed by 15 further characters, and the body must use the same string.
  EXPECT_EQ(B.size(), 23u);
  // Every text field has the same three header lines and ends with CRLF before the next boundary.
  const auto text_part = [&](const std::string& name, const std::string& value) {
    return "--" + B + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: binary\r\n\r\n" + value +
           "\r\n";
  };
  // Field order is method, id_album, num_piste, filename, then the file part; the file part
  // carries the name of the file on disk, not the title, and the closing boundary ends with "--".
  const std::string expected =
      text_part("method", "post") + text_part("id_album", "a&1") + text_part("num_piste", "13") +
      text_part("filename", "%C9t%E9+85+%2F+live") + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Track3.mp3\"\r\n"
      "Content-Type: multipart/form-data\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
      mp3_ + "\r\n--" + B + "--\r\n";
  EXPECT_EQ(BodyOf(request), expected);
  // Content-Length must count exactly the body bytes built above.
  EXPECT_EQ(HeaderOf(request, "Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(HeaderOf(request, "User-Agent"), "Mozilla/4.0 (compatible; ICS)");
  EXPECT_EQ(window_.log, std::vector<std::u16string>{u"Été 85 / live - envoi terminé"});
  // The progress follows the body up to its whole length; the reply's size is shown nowhere.
  ASSERT_FALSE(progress_.empty());
  // The final report gives the full body length as both bytes sent and total.
  EXPECT_EQ(progress_.back(), std::make_pair(uint64_t{expected.size()}, uint64_t{expected.size()}));
  // Bytes sent rise strictly, so no report repeats an earlier count.
  for (size_t i = 1; i < progress_.size(); ++i) EXPECT_GT(progress_[i].first, progress_[i - 1].first);
  EXPECT_EQ(window_.status, u"");
}

// As a browser submits a Windows-1252 form: what the code page lacks goes as decimal
// character references, and an "&" of the title stays an "&".
TEST_F(UploadsTest, ATitleOutsideWindows1252GoesWithCharacterReferences) {
  peer_.responses = {HttpResponse(200, "1")};
  // 東 is U+6771 (26481), Ā is U+0100 (256) and the emoji is U+1F600 (128512); each goes as "&#N;",
  // with "&", "#" and ";" percent-encoded, while the title's own "&" is sent as a bare %26.
  uploads_.envoyer_piste(u"7", 1, u"東京 & Ā \U0001F600", home_ / "Track3.mp3");
  ASSERT_EQ(peer_.requests.size(), 1u);
  EXPECT_NE(BodyOf(peer_.requests[0])
                .find("name=\"filename\"\r\nContent-Type: text/plain\r\n"
                      "Content-Transfer-Encoding: binary\r\n\r\n"
                      "%26%2326481%3B%26%2320140%3B+%26+%26%23256%3B+%26%23128512%3B\r\n"),
            std::string::npos);
}

TEST_F(UploadsTest, OneAndALineBreakIsAnErrorForATrackAndSuccessForTheCover) {
  // The same reply text, "1\r\n", is answered to a track and then to a cover, and the outcomes
  // differ; the third reply shows that any other cover reply is logged after the error text.
  peer_.responses = {HttpResponse(200, "1\r\n"), HttpResponse(200, "1\r\n"),
                     HttpResponse(200, "Warning: bad album\n")};
  uploads_.envoyer_piste(u"7", 1, u"Titre", home_ / "Track3.mp3");
  uploads_.envoyer_jaquette(u"7", home_ / "jaquette.jpg");
  uploads_.envoyer_jaquette(u"7", home_ / "jaquette.jpg");
  EXPECT_EQ(window_.log, (std::vector<std::u16string>{
                             u"Titre - erreur d'envoi1\r\n", u"jaquette.jpg - envoi terminé",
                             u"jaquette.jpg - erreur d'envoiWarning: bad album"}));
  ASSERT_EQ(peer_.requests.size(), 3u);
  // The second request is the first cover upload.
  const std::string& cover = peer_.requests[1];
  EXPECT_TRUE(cover.starts_with(
      "POST /application/ripper/audio_fonction_ripper_jaquette_upl.php HTTP/1.0\r\n"));
  EXPECT_NE(BodyOf(cover).find("name=\"id_album\"\r\nContent-Type: text/plain\r\n"
                               "Content-Transfer-Encoding: binary\r\n\r\n7\r\n--"),
            std::string::npos);
  EXPECT_NE(BodyOf(cover).find("name=\"file\"; filename=\"jaquette.jpg\"\r\n"), std::string::npos);
  // A cover upload carries the album identifier but no track number.
  EXPECT_EQ(BodyOf(cover).find("num_piste"), std::string::npos);
}

TEST_F(UploadsTest, MissingCoverSendsNothing) {
  uploads_.envoyer_jaquette(u"7", home_ / "none.jpg");
  uploads_.envoyer_jaquette(u"7", home_.path());  // a folder is no cover file
  // With no steps at all, the client never even pumped while trying to connect.
  EXPECT_EQ(peer_.steps, 0);
  EXPECT_TRUE(window_.log.empty());
}

TEST_F(UploadsTest, ARefusalIsFinalAnAbsentServerIsRetriedUntilItAnswersOrTheStop) {
  test::ScopedEnvironment environment;
  // Shortens the pause between attempts so the retries below do not slow the test.
  environment.Set("QM_RETRY_PAUSE_MS", "1");
  // Traced: 404 refuses A with no text, the 200 with text refuses B and logs that text, the 500
  // makes C wait and try again, and the final "1" accepts C.
  peer_.responses = {HttpResponse(404, ""), HttpResponse(200, "Album inconnu : 7"),
                     HttpResponse(500, "server error"), HttpResponse(200, "1")};
  EXPECT_EQ(uploads_.envoyer_piste(u"7", 1, u"A", home_ / "Track3.mp3"), Livraison::kRefusee);
  EXPECT_EQ(uploads_.envoyer_piste(u"7", 2, u"B", home_ / "Track3.mp3"), Livraison::kRefusee);
  EXPECT_EQ(uploads_.envoyer_piste(u"7", 3, u"C", home_ / "Track3.mp3"), Livraison::kAcceptee);
  EXPECT_EQ(window_.log,
            (std::vector<std::u16string>{u"A - erreur d'envoi", u"B - erreur d'envoiAlbum inconnu : 7",
                                         kWaitingMessage, u"suppresion fichier requete_en_cours ",
                                         u"C - envoi terminé"}));
  ASSERT_EQ(peer_.requests.size(), 4u);
  // The retry resends the identical body rather than resuming where the refused attempt stopped.
  EXPECT_EQ(BodyOf(peer_.requests[2]), BodyOf(peer_.requests[3])) << "the whole body again";
  // After the retried request succeeds, the marker file is gone, as the "suppresion" line in the
  // log shows.
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));

  // Nobody listens: each attempt fails at once, and the stop ends the wait.
  window_.log.clear();
  // A port with nothing listening, so each connection attempt is refused at once.
  const std::string url = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  // The fourth argument is the stop test: it turns true after three log lines, that is, after the
  // third waiting message.
  Uploads unreachable(transport_, url, {}, [&] { return window_.log.size() >= 3; });
  EXPECT_EQ(unreachable.envoyer_piste(u"7", 4, u"D", home_ / "Track3.mp3"), Livraison::kSansReponse);
  EXPECT_EQ(window_.log, (std::vector<std::u16string>{kWaitingMessage, kWaitingMessage,
                                                      kWaitingMessage, u"D - erreur d'envoi"}));
  // When the stop ends a request that was never answered, the marker file stays behind and holds
  // the URL followed by CRLF.
  EXPECT_EQ(test::ReadFile(transport_.MarkerFile()),
            url + "/application/ripper/audio_fonction_ripper_upl.php\r\n");
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption) << "the caption comes back";
}

// The stop of the send reaches an upload that waits for the server: it ends at
// once, without an answer, as a failed upload, and is not tried again.
TEST_F(UploadsTest, CancelEndsAWaitingUploadAsAFailure) {
  peer_.responses = {HttpResponse(200, "1")};
  // The peer receives the whole request but never answers it, so only a cancel can end the upload.
  peer_.hold = true;
  // The pump callback takes a single context pointer, so the peer and the cancel signal travel
  // together in this struct.
  struct Pump {
    test::PumpedHttpPeer& peer;
    CancelSignal& cancel;
  } pump{peer_, cancel_};
  // The cancel comes once the peer holds the whole request: the upload then only
  // waits for the answer.
  platform::SetMessagePump(
      [](void* context) {
        auto& p = *static_cast<Pump*>(context);
        p.peer.Step();
        // Cancelling only once the whole request is held means the upload is stopped while waiting
        // for the answer, not while sending.
        if (p.peer.HoldsCompleteRequest()) p.cancel.Cancel();
      },
      &pump);
  uploads_.envoyer_piste(u"7", 1, u"A", home_ / "Track3.mp3");
  EXPECT_TRUE(cancel_.IsCancelled());
  EXPECT_EQ(window_.log, std::vector<std::u16string>{u"A - erreur d'envoi"});
  // The peer records a request only when it answers it, and a held request is never answered.
  EXPECT_TRUE(peer_.requests.empty()) << "never answered";
  EXPECT_EQ(peer_.connections, 1) << "no second attempt";
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

// The operator's stop ends an upload that the server holds without answering, at once
// and whatever the server does: not stored, not tried again.
TEST_F(UploadsTest, TheStopEndsAnUploadTheServerHoldsWithoutAnswer) {
  peer_.responses = {HttpResponse(200, "1")};
  peer_.hold = true;
  bool stop = false;
  struct Pump {
    test::PumpedHttpPeer& peer;
    bool& stop;
  } pump{peer_, stop};
  platform::SetMessagePump(
      [](void* context) {
        auto& p = *static_cast<Pump*>(context);
        p.peer.Step();
        if (p.peer.HoldsCompleteRequest()) p.stop = true;
      },
      &pump);
  // This client gets no progress callback and a stop test that the pump turns true once the
  // request is held.
  Uploads uploads(transport_, peer_.BaseUrl(), {}, [&stop] { return stop; });
  EXPECT_EQ(uploads.envoyer_piste(u"7", 1, u"A", home_ / "Track3.mp3"), Livraison::kArretee);
  // The stop ends the upload without touching the shared cancel signal, so later requests are not
  // cancelled.
  EXPECT_FALSE(cancel_.IsCancelled());
  EXPECT_EQ(window_.log, std::vector<std::u16string>{u"A - erreur d'envoi"});
  EXPECT_TRUE(peer_.requests.empty()) << "never answered";
  EXPECT_EQ(peer_.connections, 1) << "no second attempt";
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

TEST_F(UploadsTest, ProgressThatThrowsFailsTheUploadOnceInsteadOfUnwindingThroughTheClient) {
  Uploads uploads(transport_, peer_.BaseUrl(),
                  [](uint64_t, uint64_t) { throw std::runtime_error("broken"); });
  // A second response is scripted so that a retry would succeed and show up in the log.
  peer_.responses = {HttpResponse(200, "1"), HttpResponse(200, "1")};
  uploads.envoyer_piste(u"7", 1, u"A", home_ / "Track3.mp3");
  // Not tried again: no waiting line, no marker file.
  EXPECT_EQ(window_.log, std::vector<std::u16string>{u"A - erreur d'envoi"});
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

TEST_F(UploadsTest, TrackFileThatCannotBeOpenedEndsTheSendWithAnError) {
  // Holds an exclusive flock on the track, then expects the upload to throw before anything is
  // sent or logged.
  const int writer = open((home_ / "Track3.mp3").c_str(), O_RDWR);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_THROW(uploads_.envoyer_piste(u"7", 1, u"A", home_ / "Track3.mp3"), std::runtime_error);
  close(writer);
  EXPECT_TRUE(peer_.requests.empty());
  EXPECT_TRUE(window_.log.empty());
}

TEST_F(UploadsTest, UploadGoesThroughTheAuthenticatingProxy) {
  test::TinyProxy proxy("bob", "s3cret");
  // The transport reads its proxy settings from config.ini, written here before the upload.
  test::WriteFile(
      transport_.ConfigIni(),
      "[Param]\nproxy_use=1\nproxy_host=127.0.0.1\nproxy_port=" + std::to_string(proxy.port()) +
          "\nproxy_auth=1\nproxy_login=bob\nproxy_pass=s3cret\n");
  peer_.responses = {HttpResponse(200, "1")};
  uploads_.envoyer_piste(u"7", 4, u"Via", home_ / "Track3.mp3");
  EXPECT_EQ(window_.log, std::vector<std::u16string>{u"Via - envoi terminé"});
  ASSERT_EQ(peer_.requests.size(), 1u);
  // The track bytes pass through the proxy unchanged.
  EXPECT_NE(BodyOf(peer_.requests[0]).find(mp3_), std::string::npos);
  // The proxy logs the absolute URL of the POST, which shows the request went through it and not
  // straight to the peer.
  EXPECT_NE(proxy.Log().find("POST " + peer_.BaseUrl() +
                             "/application/ripper/audio_fonction_ripper_upl.php"),
            std::string::npos);
}

}  // namespace
}  // namespace qm::catalogue
