// The texts and the countdown of a request waiting for its server.
#include "app/catalogue/RetryNotice.h"

#include <gtest/gtest.h>

namespace qm::catalogue {
namespace {

TEST(RetryNotice, ServerOfAUrl) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://cat.example:8080/application/x.php?op=a", "cat.example:8080"},
      {"https://cat.example", "cat.example"},
      {"gnudb.gnudb.org/~cddb/cddb.cgi", "gnudb.gnudb.org"},
      {"http://user:pw@proxy.example:3128/p", "proxy.example:3128"},
      {"http://host?q=/x", "host"},
      {"", ""},
  };
  // ServerOf keeps host and port and drops scheme, user info, path and query. A URL without a
  // scheme still gives its host, and a query right after the host ends it. An empty URL gives an
  // empty server.
  for (const auto& [url, server] : cases) EXPECT_EQ(ServerOf(url), server) << url;
}

TEST(RetryNotice, EveryFailureHasItsOwnWords) {
  const std::vector<HttpFailure> failures = {
      HttpFailure::kHostNotFound, HttpFailure::kRefused,      HttpFailure::kConnectTimeout,
      HttpFailure::kNoReply,      HttpFailure::kReplyTooLarge, HttpFailure::kBadAddress,
      HttpFailure::kOther};
  std::vector<std::u16string> reasons;
  for (const HttpFailure failure : failures) {
    HttpReply reply;
    reply.failure = failure;
    const std::u16string reason = RaisonEchec(reply, "http://cat.example:81/p");
    EXPECT_NE(reason.find(u"cat.example:81"), std::u16string::npos) << static_cast<int>(failure);
    // Each failure kind must name the server with its port and give a reason not produced for any
    // earlier kind.
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), reason), 0) << static_cast<int>(failure);
    reasons.push_back(reason);
  }
}

TEST(RetryNotice, BannerTextCountsDownThenSaysTheAttemptIsUnderWay) {
  EXPECT_EQ(TexteBandeauAttente({u"connexion refusée par h:1", 42, true}),
            u"Impossible de dialoguer avec le serveur : connexion refusée par h:1. "
            u"Nouvel essai dans 42 s.");
  // With the third value false, the 0 seconds are not shown; the text says an attempt is under way
  // instead.
  EXPECT_EQ(TexteBandeauAttente({u"r", 0, false}),
            u"Impossible de dialoguer avec le serveur : r. Nouvel essai en cours…");
}

TEST(RetryNotice, CountdownRoundsUpToWholeSeconds) {
  using std::chrono::milliseconds;
  const PauseCountdown::Clock::time_point start{};
  const PauseCountdown pause(milliseconds(59750), start);
  const std::vector<std::pair<int, int>> elapsed_left = {
      {0, 60}, {749, 60}, {750, 59}, {58749, 2}, {58750, 1}, {59749, 1}, {59750, 0}, {90000, 0}};
  for (const auto& [elapsed, left] : elapsed_left) {
    EXPECT_EQ(pause.SecondsLeft(start + milliseconds(elapsed)), left) << elapsed;
    EXPECT_EQ(pause.Over(start + milliseconds(elapsed)), left == 0) << elapsed;
  }
}

}  // namespace
}  // namespace qm::catalogue
