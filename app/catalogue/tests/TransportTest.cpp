// The transport against a loopback HTTP peer that only makes progress while the
// client pumps messages: headers, status rules, redirections, retry with its marker
// file and caption, the cancel signal, and the connect time limit against the
// reference server's port that never completes a connection.
#include "app/catalogue/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <typeinfo>

#include "app/catalogue/ResponseTimeLimit.h"
#include "app/catalogue/tests/support/PumpedHttpPeer.h"
#include "app/catalogue/tests/support/RecordingWindow.h"
#include "app/catalogue/tests/support/TinyProxy.h"
#include "common/TextCodec.h"
#include "platform/MessagePump.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace qm::catalogue {
namespace {

using test::HttpResponse;

// PumpWith installs a message-pump hook that runs the test's step and then advances the peer once,
// so a test can act at a chosen point of a wait; the hook's context is the fixture itself, which
// TearDown clears so no later pump calls into a destroyed fixture.
class TransportTest : public ::testing::Test {
 protected:
  // Pauses between attempts last 1 ms unless a test sets a longer one.
  void SetUp() override { environment_.Set("QM_RETRY_PAUSE_MS", "1"); }
  void TearDown() override { platform::SetMessagePump(nullptr, nullptr); }

  // Runs `each_step` before every step of the peer.
  void PumpWith(std::function<void()> each_step) {
    each_step_ = std::move(each_step);
    platform::SetMessagePump(
        [](void* self) {
          auto* t = static_cast<TransportTest*>(self);
          t->each_step_();
          t->peer_.Step();
        },
        this);
  }

  test::TempDir home_;
  test::RecordingWindow window_;
  CancelSignal cancel_;
  Transport transport_{home_.path(), window_, window_, cancel_};
  test::PumpedHttpPeer peer_;
  std::function<void()> each_step_;
  test::ScopedEnvironment environment_;
};

TEST_F(TransportTest, SendsHttp10WithTheFixedHeadersAndPumpsWhileWaiting) {
  peer_.responses = {HttpResponse(200, "r\xC3\xA9ponse")};
  // The peer holds its reply until the fifth step, so the request must keep pumping while it
  // waits; the check of at least 5 steps below confirms it.
  peer_.hold = true;
  PumpWith([&] {
    if (peer_.steps == 5) peer_.hold = false;
  });
  // The UTF-8 body comes back decoded to UTF-16, and the path and query, '+' included, are sent as
  // given.
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/~cddb/cddb.cgi?cmd=a+b"), u"réponse");
  EXPECT_GE(peer_.steps, 5);
  ASSERT_EQ(peer_.requests.size(), 1u);
  const std::string& head = peer_.requests[0];
  EXPECT_TRUE(head.starts_with("GET /~cddb/cddb.cgi?cmd=a+b HTTP/1.0\r\n")) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/4.0 (compatible; ICS)\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"),
            std::string::npos);
  // An answer at the first attempt logs nothing and leaves the caption unchanged.
  EXPECT_TRUE(window_.log.empty());
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption);
}

TEST_F(TransportTest, StatusRulesAndRedirections) {
  peer_.InstallAsPump();
  const std::string to_next = "Location: " + peer_.BaseUrl() + "/next\r\n";
  struct Case {
    std::vector<std::string> chain;
    HttpOutcome outcome;
    std::string body;
  };
  // 2xx, 401 and 407 count as answers with their body; 400, 404 and 500 fail with an empty body; a
  // redirection is followed to its Location.
  std::vector<Case> cases = {
      {{HttpResponse(200, "ok")}, HttpOutcome::kAnswered, "ok"},
      {{HttpResponse(204, "")}, HttpOutcome::kAnswered, ""},
      {{HttpResponse(401, "login")}, HttpOutcome::kAnswered, "login"},
      {{HttpResponse(407, "proxy login")}, HttpOutcome::kAnswered, "proxy login"},
      {{HttpResponse(400, "bad")}, HttpOutcome::kFailed, ""},
      {{HttpResponse(404, "none")}, HttpOutcome::kFailed, ""},
      {{HttpResponse(500, "boom")}, HttpOutcome::kFailed, ""},
      {{HttpResponse(302, "", to_next), HttpResponse(200, "moved")},
       HttpOutcome::kAnswered,
       "moved"},
  };
  // Five redirections mean six requests, the last answered with 200; a sixth redirection fails the
  // request.
  Case five_redirections{{}, HttpOutcome::kAnswered, "end"};
  Case six_redirections{{}, HttpOutcome::kFailed, ""};
  for (int i = 0; i < 5; ++i) five_redirections.chain.push_back(HttpResponse(301, "", to_next));
  five_redirections.chain.push_back(HttpResponse(200, "end"));
  for (int i = 0; i < 6; ++i) six_redirections.chain.push_back(HttpResponse(302, "", to_next));
  cases.push_back(five_redirections);
  cases.push_back(six_redirections);
  for (const Case& c : cases) {
    // Each case appends its chain after the responses already served, so the peer answers the
    // case's requests with it.
    peer_.responses.insert(peer_.responses.end(), c.chain.begin(), c.chain.end());
    HttpRequest request;
    request.url = peer_.BaseUrl() + "/first";
    // PerformRequest makes one request and returns its outcome and body, with no retry.
    const HttpReply reply = PerformRequest(request, cancel_);
    EXPECT_EQ(reply.outcome, c.outcome) << c.chain.front();
    EXPECT_EQ(reply.body, c.body) << c.chain.front();
    // Unused responses of a failed chain are dropped.
    peer_.responses.resize(peer_.requests.size());
  }
}

TEST_F(TransportTest, UrlWithoutSchemeIsHttpAndOversizedReplyFails) {
  peer_.InstallAsPump();
  peer_.responses = {HttpResponse(200, "plain"), HttpResponse(200, std::string(2000, 'x'))};
  HttpRequest request;
  // With no scheme the URL is taken as http, host and port first.
  request.url = "127.0.0.1:" + std::to_string(peer_.port()) + "/~cddb/cddb.cgi?x";
  EXPECT_EQ(PerformRequest(request, cancel_).body, "plain");
  // The second reply's 2000 bytes exceed the 1000-byte limit, so that request fails.
  request.max_reply_bytes = 1000;
  EXPECT_EQ(PerformRequest(request, cancel_).outcome, HttpOutcome::kFailed);
}

TEST_F(TransportTest, AReplyOfTheBoundsSizeIsReadOneByteLongerFails) {
  peer_.InstallAsPump();
  peer_.responses = {HttpResponse(200, std::string(1000, 'x')), HttpResponse(200, std::string(1001, 'x'))};
  HttpRequest request;
  request.url = peer_.BaseUrl() + "/reply";
  // The limit is inclusive: a body of exactly 1000 bytes is answered, and 1001 bytes fail.
  request.max_reply_bytes = 1000;
  const HttpReply at_bound = PerformRequest(request, cancel_);
  EXPECT_EQ(at_bound.outcome, HttpOutcome::kAnswered);
  EXPECT_EQ(at_bound.body.size(), 1000u);
  EXPECT_EQ(PerformRequest(request, cancel_).outcome, HttpOutcome::kFailed);
}

TEST_F(TransportTest, BlanksAndHashInAnUnencodedUrlAreEscapedOthersSentAsGiven) {
  peer_.InstallAsPump();
  peer_.responses = {HttpResponse(200, "ok")};
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/p?idAlbum=a b&c#d\xE9"), u"ok");
  ASSERT_EQ(peer_.requests.size(), 1u);
  // A space becomes %20 and '#' becomes %23, so what follows it is sent as part of the query; '?',
  // '&' and the raw 0xE9 byte are sent unchanged.
  EXPECT_TRUE(peer_.requests[0].starts_with("GET /p?idAlbum=a%20b&c%23d\xE9 HTTP/1.0\r\n"));
}

TEST_F(TransportTest, RetriesUntilAnsweredWithMarkerFileCaptionAndLog) {
  const std::string url = peer_.BaseUrl() + "/application/ripper/audio_fonction_ripper.php?op=x";
  // Two server errors cause two retries before the 200 ends the request.
  peer_.responses = {HttpResponse(500, "first error"), HttpResponse(503, "second error"),
                     HttpResponse(200, "<r/>")};
  // Seen from inside the waits: the marker file and the caption of each attempt.
  std::vector<std::string> markers;
  std::vector<std::u16string> captions;
  PumpWith([&] {
    std::error_code ec;
    markers.push_back(std::filesystem::exists(transport_.MarkerFile(), ec)
                          ? test::ReadFile(transport_.MarkerFile())
                          : "none");
    captions.push_back(window_.caption);
  });
  EXPECT_EQ(transport_.requete_serveur(url), u"<r/>");
  ASSERT_EQ(peer_.requests.size(), 3u);
  // One number drawn per call, the same for every attempt.
  const size_t line_end = peer_.requests[0].find(" HTTP/1.0");
  const std::string first_line = peer_.requests[0].substr(0, line_end);
  EXPECT_TRUE(
      first_line.starts_with("GET /application/ripper/audio_fonction_ripper.php?op=x&rand="));
  const std::string number = first_line.substr(first_line.find("&rand=") + 6);
  EXPECT_FALSE(number.empty());
  // The rand value has no leading zero and is at most 9999998; every attempt repeats the same
  // first line, hence the same number.
  EXPECT_FALSE(number.size() > 1 && number[0] == '0');
  EXPECT_LE(std::stol(number), 9999998);
  for (const std::string& r : peer_.requests) EXPECT_TRUE(r.starts_with(first_line + " HTTP/1.0"));

  // There is no marker before the first attempt fails; during the last pause it holds the URL
  // followed by CRLF.
  EXPECT_EQ(markers.front(), "none");
  EXPECT_EQ(markers.back(), url + "\r\n");  // the URL without its "&rand="
  EXPECT_EQ(captions.back(), kWaitingMessage);
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
  // One waiting line per failed attempt, then the line logged when the marker is deleted after the
  // answer.
  EXPECT_EQ(window_.log, (std::vector<std::u16string>{kWaitingMessage, kWaitingMessage,
                                                      u"suppresion fichier requete_en_cours "}));
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption);
}

// The banner of a waiting request says why, in words, for each kind of failure.
TEST_F(TransportTest, EachWaitShowsWhyTheAttemptFailedInTheBanner) {
  const std::string closed = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  const std::string peer = "127.0.0.1:" + std::to_string(peer_.port());
  const std::string unresolvable = test::UnresolvableHostName();
  // The two peer cases take the 404 and then the 502 response, one request each.
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {closed, u"connexion refusée par " + text::DecodeUtf8(closed) + u" : "},
      {unresolvable, u"aucune machine ne porte le nom de " + text::DecodeUtf8(unresolvable)},
      {peer, text::DecodeUtf8(peer) + u" répond « HTTP 404 » : ce n'est pas la réponse attendue"},
      {peer, u"le serveur " + text::DecodeUtf8(peer) + u" répond par une erreur (HTTP 502)"},
  };
  peer_.responses = {HttpResponse(404, "<html>Not Found</html>"), HttpResponse(502, "bad gateway")};
  peer_.InstallAsPump();
  // A 4000 ms pause shows 4 seconds on the first banner; the window cancels at that first wait, so
  // each case records exactly one wait.
  environment_.Set("QM_RETRY_PAUSE_MS", "4000");
  for (const auto& [host, reason_start] : cases) {
    CancelSignal cancel;
    // A fresh transport and cancel signal per case, with the window also passed as the receiver of
    // the banner.
    Transport transport(home_.path(), window_, window_, cancel, {}, &window_);
    window_.cancel_when_waiting = &cancel;
    window_.retry_waits.clear();
    EXPECT_THROW(transport.requete_url("http://" + host + "/p"), RequestCancelled) << host;
    ASSERT_EQ(window_.retry_waits.size(), 1u) << host;
    const RetryWait& wait = window_.retry_waits[0];
    EXPECT_TRUE(wait.raison.starts_with(reason_start)) << text::EncodeUtf8(wait.raison);
    EXPECT_EQ(wait.secondes_restantes, 4);
    EXPECT_FALSE(wait.arretable) << "only the cancel signal ends a GET";
    EXPECT_FALSE(window_.banner_shown) << host;
  }
}

// The banner counts the pause down, second by second, and goes with the answer.
TEST_F(TransportTest, TheBannerCountsThePauseDownAndGoesWhenTheServerAnswers) {
  Transport transport(home_.path(), window_, window_, cancel_, {}, &window_);
  // 2100 ms rounds up to 3 seconds, so the banner reads 3, 2 and 1, then 0 while the next attempt
  // runs.
  environment_.Set("QM_RETRY_PAUSE_MS", "2100");
  peer_.responses = {HttpResponse(503, "busy"), HttpResponse(200, "ok")};
  std::vector<bool> shown_during_pause;
  PumpWith([&] { shown_during_pause.push_back(window_.banner_shown); });
  EXPECT_EQ(transport.requete_url(peer_.BaseUrl() + "/p"), u"ok");
  std::vector<int> countdown;
  for (const RetryWait& wait : window_.retry_waits) countdown.push_back(wait.secondes_restantes);
  EXPECT_EQ(countdown, (std::vector<int>{3, 2, 1, 0}));
  // The banner was shown at some pump during the pause and is hidden once the server answers.
  EXPECT_TRUE(std::find(shown_during_pause.begin(), shown_during_pause.end(), true) !=
              shown_during_pause.end());
  EXPECT_FALSE(window_.banner_shown);
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption);
}

// An optional server is asked once: whatever the failure, the request ends with
// nothing, at once, and says why; no pause, caption, log line or marker file.
TEST_F(TransportTest, ARequestAskedOnceEndsAtItsFirstFailureWithItsReason) {
  // Any retry would meet this cancel and throw, so a nullopt result proves the request was asked
  // only once.
  window_.cancel_when_waiting = &cancel_;  // a retry would cancel the request instead
  const std::string closed_port = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  for (const std::string& host : {closed_port, test::UnresolvableHostName()}) {
    EXPECT_EQ(transport_.requete_url_une_fois("http://" + host + "/~cddb/cddb.cgi?a"),
              std::nullopt)
        << host;
    // A refused connection and an unknown host are both marked unreachable; the HTTP error below
    // is not.
    EXPECT_TRUE(transport_.DernierEchec().injoignable) << host;
  }
  peer_.InstallAsPump();
  peer_.responses = {HttpResponse(503, "busy"), HttpResponse(200, std::string(64, 'x')),
                     HttpResponse(200, "r\xC3\xA9ponse")};
  EXPECT_EQ(transport_.requete_url_une_fois(peer_.BaseUrl() + "/p"), std::nullopt);
  EXPECT_FALSE(transport_.DernierEchec().injoignable);
  EXPECT_TRUE(transport_.DernierEchec().raison.find(u"(HTTP 503)") != std::u16string::npos)
      << text::EncodeUtf8(transport_.DernierEchec().raison);
  // The last value, 16, is below the 64-byte body, so the reply is refused for its size and the
  // reason says it was far longer than expected.
  EXPECT_EQ(transport_.requete_service({peer_.BaseUrl() + "/p", {}, nullptr, 16}), std::nullopt);
  EXPECT_TRUE(transport_.DernierEchec().raison.find(u"bien plus longue que prévu") !=
              std::u16string::npos);
  EXPECT_EQ(transport_.requete_url_une_fois(peer_.BaseUrl() + "/p"), u"réponse");
  // Three requests for three calls: none was asked again.
  EXPECT_EQ(peer_.requests.size(), 3u);
  EXPECT_EQ(window_.log, std::vector<std::u16string>{});
  EXPECT_EQ(std::count(window_.captions.begin(), window_.captions.end(), kWaitingMessage), 0);
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

TEST_F(TransportTest, AHostThatNeverAcceptsIsUnreachableOnceTheConnectTimeLimitIsOver) {
  test::RefServer server;
  // The reference server's stalled port never completes a connection, and delai_connexion=1 limits
  // the wait for it to one second.
  const std::string url = "http://127.0.0.1:" + std::to_string(server.StalledPort()) + "/p?a";
  test::WriteFile(home_.path() / "config.ini", "[Param]\r\ndelai_connexion=1\r\n");
  window_.cancel_when_waiting = &cancel_;  // a retry cancels rather than waits
  // The once-only request gives up after the connect limit with nothing, no log line and no
  // marker.
  EXPECT_EQ(transport_.requete_url_une_fois(url), std::nullopt);
  EXPECT_TRUE(window_.log.empty());
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));

  // A request that waits for its server waits for this one as for any failure.
  EXPECT_THROW(transport_.requete_url(url), RequestCancelled);
  // requete_url retries this failure like any other: one waiting line, then the cancel at the
  // wait.
  EXPECT_EQ(window_.log, std::vector<std::u16string>{kWaitingMessage});
}

TEST_F(TransportTest, TheConnectTimeLimitEndsWithTheConnectionNotWithTheReply) {
  // The peer accepts at once but answers only after several times the limit.
  peer_.responses = {HttpResponse(200, "late")};
  peer_.hold = true;
  PumpWith([&] {
    if (peer_.steps == 60) peer_.hold = false;
  });
  HttpRequest request;
  request.url = peer_.BaseUrl() + "/slow";
  // The 100 ms limit covers only the connection; the peer accepts at once and replies after 60
  // steps, and the reply is still accepted.
  request.connect_timeout = std::chrono::milliseconds(100);
  const HttpReply reply = PerformRequest(request, cancel_);
  EXPECT_EQ(reply.outcome, HttpOutcome::kAnswered);
  EXPECT_EQ(reply.body, "late");
  EXPECT_GE(peer_.steps, 60);
}

TEST(ConnectTimeoutSetting, WholeSecondsOfAtLeastOneElseTenSeconds) {
  test::TempDir home;
  // A missing config.ini gives 10 seconds.
  EXPECT_EQ(LireDelaiConnexion(home / "config.ini"), std::chrono::seconds(10));
  const std::pair<std::string, int> cases[] = {
      {"3", 3}, {"1", 1}, {"120", 120}, {"0", 10}, {"-5", 10}, {"abc", 10}, {"", 10}};
  for (const auto& [value, seconds] : cases) {
    test::WriteFile(home / "config.ini", "[Param]\r\ndelai_connexion=" + value + "\r\n");
    EXPECT_EQ(LireDelaiConnexion(home / "config.ini"), std::chrono::seconds(seconds)) << value;
  }
}

TEST_F(TransportTest, MarkerLeftByAnEarlierRunIsDeletedAndLogged) {
  // A marker left by an earlier run is deleted at the next request, even one answered at its first
  // attempt, and the deletion is logged.
  test::WriteFile(transport_.MarkerFile(), "http://old/request\r\n");
  peer_.InstallAsPump();
  peer_.responses = {HttpResponse(200, "ok")};
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/p"), u"ok");
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
  EXPECT_EQ(window_.log, std::vector<std::u16string>{u"suppresion fichier requete_en_cours "});
}

TEST_F(TransportTest, CancelEndsAWaitingRequestAndRestoresTheCaption) {
  peer_.hold = true;
  PumpWith([&] {
    // Cancelled while the first attempt still waits; no attempt has failed, so no marker was
    // written and none is left.
    if (peer_.steps == 3) cancel_.Cancel();
  });
  EXPECT_THROW(transport_.requete_url(peer_.BaseUrl() + "/never"), RequestCancelled);
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption);
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

// A server that takes the request and never answers: each attempt fails once nothing
// has moved for delai_reponse seconds, and the retry rule takes over.
TEST_F(TransportTest, ASilentServerFailsEachAttemptAfterTheResponseTimeLimit) {
  // Bare LF line ends, which the settings reader also accepts; the held peer never answers, so
  // each attempt ends after one second with nothing received.
  test::WriteFile(transport_.ConfigIni(), "[Param]\ndelai_reponse=1\n");
  peer_.hold = true;
  PumpWith([&] {
    // Cancel once two failed attempts are logged.
    if (window_.log.size() == 2) cancel_.Cancel();
  });
  EXPECT_THROW(transport_.requete_url(peer_.BaseUrl() + "/silence"), RequestCancelled);
  EXPECT_EQ(window_.log, (std::vector<std::u16string>{kWaitingMessage, kWaitingMessage}));
  EXPECT_TRUE(peer_.requests.empty()) << "never answered";
}

TEST_F(TransportTest, TheResponseTimeLimitIsReadFromTheSettings) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 30}, {"delai_reponse=5\n", 5}, {"delai_reponse=0\n", 30},
      {"delai_reponse=-3\n", 30}, {"delai_reponse=abc\n", 30}, {"delai_reponse=120\n", 120}};
  for (const auto& [line, seconds] : cases) {
    test::WriteFile(transport_.ConfigIni(), "[Param]\n" + line);
    EXPECT_EQ(DelaiReponse(transport_.ConfigIni()), std::chrono::seconds(seconds)) << line;
  }
}

TEST_F(TransportTest, CancelEndsTheRetryPause) {
  environment_.Set("QM_RETRY_PAUSE_MS", "600000");
  const std::string url = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/x?a";
  // The failure is logged just before the ten-minute pause begins: the pump that
  // runs after it runs during the pause.
  PumpWith([&] {
    if (!window_.log.empty()) cancel_.Cancel();
  });
  EXPECT_THROW(transport_.requete_serveur(url), RequestCancelled);
  // Cancelling during the pause leaves the marker in place, holding the URL and CRLF; the next
  // request deletes it, as the marker test shows.
  EXPECT_EQ(test::ReadFile(transport_.MarkerFile()), url + "\r\n");
  EXPECT_EQ(window_.log, std::vector<std::u16string>{kWaitingMessage});
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption);
}

// The operator's stop ends a GET's wait, in its pause or during an attempt that
// stands still, with RequestStopped; the banner offers it when the stop applies.
TEST_F(TransportTest, TheOperatorsStopEndsTheWaitOfAGetInThePauseOrTheAttempt) {
  environment_.Set("QM_RETRY_PAUSE_MS", "600000");
  // With stop_ends_gets, Stop() ends a GET's wait with RequestStopped, and the banner marks the
  // wait as stoppable.
  Transport transport(home_.path(), window_, window_, cancel_, {}, &window_,
                      /*stop_ends_gets=*/true);
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  PumpWith([&] {
    // Stop as soon as the first failure is logged, which is during the pause.
    if (!window_.log.empty()) cancel_.Stop();
  });
  EXPECT_THROW(transport.requete_serveur(closed + "/x?a"), RequestStopped);
  ASSERT_FALSE(window_.retry_waits.empty());
  EXPECT_TRUE(window_.retry_waits.back().arretable);
  EXPECT_FALSE(window_.banner_shown);
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption);

  // Rearm clears the stop so the next request can run.
  cancel_.Rearm();
  peer_.hold = true;  // a server that takes the request and says nothing
  PumpWith([&] {
    // Stop once the held peer has a complete request, during the attempt rather than a pause.
    if (peer_.HoldsCompleteRequest()) cancel_.Stop();
  });
  EXPECT_THROW(transport.requete_url(peer_.BaseUrl() + "/silence"), RequestStopped);

  // Closing the program while stopped is a shutdown, not a stop.
  cancel_.Cancel();
  try {
    transport.requete_url(peer_.BaseUrl() + "/x");
    FAIL() << "not cancelled";
  } catch (const RequestCancelled& cancelled) {
    // The typeid comparison requires exactly RequestCancelled, not a type derived from it.
    EXPECT_EQ(typeid(cancelled), typeid(RequestCancelled));
  }
}

// "Réessayer maintenant" ends the pause at once: the next attempt follows.
TEST_F(TransportTest, RetryNowEndsThePauseAtOnce) {
  environment_.Set("QM_RETRY_PAUSE_MS", "600000");
  Transport transport(home_.path(), window_, window_, cancel_, {}, &window_);
  peer_.responses = {HttpResponse(503, "busy"), HttpResponse(200, "ok")};
  peer_.InstallAsPump();
  int asked = 0;
  // retry_now returns true on its third call, ending the 600000 ms pause; the second attempt gets
  // the 200.
  window_.retry_now = [&] { return ++asked == 3; };  // pressed a few turns into the pause
  EXPECT_EQ(transport.requete_url(peer_.BaseUrl() + "/p"), u"ok");
  EXPECT_EQ(peer_.requests.size(), 2u);
  EXPECT_EQ(window_.CountLog(kWaitingMessage), 1u);
  EXPECT_FALSE(window_.banner_shown);
}

// A reply refused for its size (announced or received) and an address no attempt can
// reach are not asked again: the request ends with a message that says what was refused.
TEST_F(TransportTest, AReplyTooLargeAndAnAddressOfAnotherSchemeEndTheRequestWithoutRetry) {
  peer_.InstallAsPump();
  // A raw reply whose Content-Length announces far more than the transport accepts; the announced
  // length alone is refused.
  peer_.responses = {"HTTP/1.0 200 OK\r\nContent-Length: 2147483648\r\n\r\nxxxx"};
  try {
    transport_.requete_serveur(peer_.BaseUrl() + "/huge?a");
    FAIL() << "no refusal";
  } catch (const RequestRefused& refused) {
    const std::string text = refused.what();
    EXPECT_NE(text.find("bien plus longue que prévu"), std::string::npos) << text;
    EXPECT_NE(text.find(peer_.BaseUrl() + "/huge?a"), std::string::npos) << text;
  }
  // One request only: a refusal for size is not retried.
  EXPECT_EQ(peer_.requests.size(), 1u);
  for (const std::string url : {"ftp://127.0.0.1/x?a", "file:///etc/passwd"}) {
    try {
      transport_.requete_url(url);
      FAIL() << "no refusal of " << url;
    } catch (const RequestRefused& refused) {
      EXPECT_NE(std::string(refused.what()).find("seules les adresses http:// et https://"),
                std::string::npos)
          << refused.what();
    }
  }
  EXPECT_TRUE(window_.log.empty());
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

TEST_F(TransportTest, MarkerFileThatCannotBeWrittenEndsTheRequestWithAnError) {
  // A directory at the marker path makes writing the marker fail.
  std::filesystem::create_directory(transport_.MarkerFile());
  // A closed port makes the first attempt fail, which is when the marker must be written; the
  // failed write ends the request with std::runtime_error, and the caption is restored.
  const std::string url = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/x";
  EXPECT_THROW(transport_.requete_url(url), std::runtime_error);
  EXPECT_EQ(window_.caption, test::RecordingWindow::kCaption);
}

}  // namespace
}  // namespace qm::catalogue
