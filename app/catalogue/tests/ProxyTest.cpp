// Requests through a real proxy (tinyproxy) on loopback, configured in config.ini.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/catalogue/Transport.h"
#include "app/catalogue/tests/support/PumpedHttpPeer.h"
#include "app/catalogue/tests/support/RecordingWindow.h"
#include "app/catalogue/tests/support/TinyProxy.h"
#include "tests/support/TestSupport.h"

namespace qm::catalogue {
namespace {

using test::HttpResponse;

// Each test writes config.ini through Configure before its requests, and the transport is expected
// to read the proxy settings again at every request, so rewriting the file between two requests
// changes the route.
class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the pause between failed attempts short, so tests that wait for two failures finish
    // quickly.
    environment_.Set("QM_RETRY_PAUSE_MS", "1");
    // The peer only makes progress while the transport pumps messages, so it is installed as the
    // pump.
    peer_.InstallAsPump();
  }
  void Configure(const std::string& param_lines) {
    test::WriteFile(transport_.ConfigIni(), "[Param]\r\n" + param_lines);
  }
  std::string ProxyLines(int port, int use = 1) {
    return "proxy_use=" + std::to_string(use) +
           "\r\nproxy_host=127.0.0.1\r\nproxy_port=" + std::to_string(port) + "\r\n";
  }
  // Runs `request` and cancels it once its second failed attempt is logged.
  void CancelAfterTwoFailures(const std::function<void()>& request) {
    window_.on_log = [&] {
      // Cancelling at the second logged wait makes the request throw RequestCancelled; the count
      // checked afterwards stays at two, so no further attempt was logged after the cancel.
      if (window_.CountLog(kWaitingMessage) == 2) cancel_.Cancel();
    };
    EXPECT_THROW(request(), RequestCancelled);
    EXPECT_EQ(window_.CountLog(kWaitingMessage), 2u);
  }

  test::TempDir home_;
  test::RecordingWindow window_;
  CancelSignal cancel_;
  // Declared after home_, window_ and cancel_ because members are built in declaration order and
  // the transport takes them in its constructor.
  Transport transport_{home_.path(), window_, window_, cancel_};
  test::PumpedHttpPeer peer_;
  test::ScopedEnvironment environment_;
};

TEST_F(ProxyTest, GoesThroughTheProxyAndRereadsTheSettingsAtEveryRequest) {
  test::TinyProxy proxy;
  peer_.responses = {HttpResponse(200, "via proxy"), HttpResponse(200, "direct")};
  Configure(ProxyLines(proxy.port()));
  const std::string url = peer_.BaseUrl() + "/application/ripper/audio_fonction_ripper.php?op=a";
  EXPECT_EQ(transport_.requete_serveur(url), u"via proxy");
  // Through a proxy the request line carries the absolute URL, and requete_serveur appends the
  // rand parameter to it.
  EXPECT_NE(proxy.Log().find("GET " + url + "&rand="), std::string::npos) << proxy.Log();

  Configure(ProxyLines(proxy.port(), 0));
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/second"), u"direct");
  EXPECT_EQ(proxy.Log().find("/second"), std::string::npos);
}

TEST_F(ProxyTest, EnvironmentProxyVariablesHaveNoEffect) {
  // If http_proxy were honoured, the second request would go to this dead port and retry; if
  // no_proxy were honoured, the first would bypass the configured proxy.
  const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  environment_.Set("no_proxy", "*");
  environment_.Set("NO_PROXY", "*");
  environment_.Set("http_proxy", dead_proxy);
  test::TinyProxy proxy;
  peer_.responses = {HttpResponse(200, "via proxy"), HttpResponse(200, "direct")};
  Configure(ProxyLines(proxy.port()));
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/first"), u"via proxy");
  EXPECT_NE(proxy.Log().find("/first"), std::string::npos) << proxy.Log();
  Configure(ProxyLines(proxy.port(), 0));
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/second"), u"direct");
  // An empty log shows neither request had to wait and retry.
  EXPECT_TRUE(window_.log.empty());
}

TEST_F(ProxyTest, BasicAuthenticationWithTheConfiguredCredentials) {
  test::TinyProxy proxy("bob", "s3cret");
  peer_.responses = {HttpResponse(200, "authorised")};
  Configure(ProxyLines(proxy.port()) + "proxy_auth=1\r\nproxy_login=bob\r\nproxy_pass=s3cret\r\n");
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/p"), u"authorised");
  EXPECT_TRUE(window_.log.empty());
}

TEST_F(ProxyTest, ProxyRefusalIsReturnedAtOnceAsTheAnswer) {
  test::TinyProxy proxy("bob", "s3cret");
  // No credentials configured: the proxy's 407 page is the answer, without retry.
  Configure(ProxyLines(proxy.port()));
  const std::u16string without = transport_.requete_url(peer_.BaseUrl() + "/p");
  EXPECT_NE(without.find(u"407"), std::u16string::npos)
      << std::string(without.begin(), without.end());
  // Wrong credentials: the proxy's refusal is the answer too.
  Configure(ProxyLines(proxy.port()) + "proxy_auth=1\r\nproxy_login=bob\r\nproxy_pass=no\r\n");
  const std::u16string wrong = transport_.requete_url(peer_.BaseUrl() + "/p");
  EXPECT_NE(wrong.find(u"<title>401 Unauthorized</title>"), std::u16string::npos)
      << std::string(wrong.begin(), wrong.end());
  // Neither refusal reaches the peer, is logged as a wait, or leaves a marker file.
  EXPECT_TRUE(peer_.requests.empty());
  EXPECT_TRUE(window_.log.empty());
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

TEST_F(ProxyTest, BypassPrefixGoesDirectWhileOtherUrlsUseTheProxy) {
  const int dead_port = test::FreeLoopbackPort();
  peer_.responses = {HttpResponse(200, "bypassed")};
  // The bypass prefix is written with an upper-case scheme and is still expected to match the
  // peer's base URL, which then goes direct although the configured proxy port is dead.
  Configure(ProxyLines(dead_port) + "proxy_ignorer_proxy_pour_url=HTTP://127.0.0.1:" +
            std::to_string(peer_.port()) + "\r\n");
  EXPECT_EQ(transport_.requete_url(peer_.BaseUrl() + "/p"), u"bypassed");
  // Another address goes to the dead proxy and waits.
  CancelAfterTwoFailures([&] {
    // localhost names the same peer but does not start with the prefix, so it goes to the dead
    // proxy; only the first request reaches the peer.
    transport_.requete_url("http://localhost:" + std::to_string(peer_.port()) + "/p");
  });
  EXPECT_EQ(peer_.requests.size(), 1u);
}

TEST_F(ProxyTest, MissingPortMeansPortZeroAndEndlessRetry) {
  // Without proxy_port the port is 0; no connection succeeds, so the request retries until
  // cancelled and the peer never sees it.
  Configure("proxy_use=1\r\nproxy_host=127.0.0.1\r\n");
  CancelAfterTwoFailures([&] { transport_.requete_url(peer_.BaseUrl() + "/p"); });
  EXPECT_TRUE(peer_.requests.empty());
}

}  // namespace
}  // namespace qm::catalogue
