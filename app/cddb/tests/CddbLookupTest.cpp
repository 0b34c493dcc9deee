// The CDDB lookup against two reference servers on loopback, one as the freedb
// mirror and one as the MusicBrainz gateway.
#include "app/cddb/CddbLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/catalogue/tests/support/RecordingWindow.h"
#include "app/catalogue/tests/support/TinyProxy.h"
#include "app/cddb/CddbRequest.h"
#include "app/cddb/CddbSettings.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace qm::cddb {
namespace {

using Texts = std::vector<std::u16string>;

// A disc identification as the lookup takes it, with its fields separated by spaces; kSampleQuery
// is the same fields joined by "+" after "cddb+query+", the exact command the lookup must send.
constexpr char kSampleId[] =
    "920a200b 11 150 17038 37959 53132 72932 87670 108848 128449 146868 160875 177428 2594";
constexpr char kSampleQuery[] =
    "cddb+query+920a200b+11+150+17038+37959+53132+72932+87670+108848+128449+146868+160875+"
    "177428+2594";
// SetUp files entries for this disc id under three categories (rock, jazz, blues), so the query
// yields three candidates and the chooser is shown.
constexpr char kTripleId[] = "000b6928 2 150 20000 700";
// Only the gateway's entry directory holds this id, so the mirror's query finds nothing and the
// gateway has to answer.
constexpr char kGatewayId[] = "12345678 1 150 300";

// An xmcd entry with comment lines, DISCID, DTITLE, a fixed DYEAR 1985 and DGENRE Chanson, the
// caller's title lines, then empty EXTD and PLAYORDER; every line ends in CRLF, and `titles` must
// bring its own.
std::string Entry(const std::string& disc_id, const std::string& dtitle,
                  const std::string& titles) {
  return "# xmcd\r\n#\r\nDISCID=" + disc_id + "\r\nDTITLE=" + dtitle +
         "\r\nDYEAR=1985\r\nDGENRE=Chanson\r\n" + titles + "EXTD=\r\nPLAYORDER=\r\n";
}

// Records every candidate list it is offered and answers with `choose`; the default -1 is the
// cancelled choice, which the lookup treats as no match on that server.
class ScriptedChooser : public AlbumChooser {
 public:
  int ChoisirAlbum(const std::vector<std::u16string>& titres) override {
    shown.push_back(titres);
    return choose(titres);
  }
  std::function<int(const std::vector<std::u16string>&)> choose = [](const auto&) { return -1; };
  std::vector<std::vector<std::u16string>> shown;
};

class CddbLookupTest : public ::testing::Test {
 protected:
  // Stores an entry at root/category/disc_id, the path from which these tests expect a read of
  // that category and id to be served.
  static void Put(const std::filesystem::path& root, const std::string& category,
                  const std::string& disc_id, const std::string& entry) {
    std::filesystem::create_directories(root / category);
    test::WriteFile(root / category / disc_id, entry);
  }

  void SetUp() override {
    environment_.Set("QM_RETRY_PAUSE_MS", "1");
    // The mirror knows the sample disc and the three-category disc, and the gateway knows only
    // kGatewayId; which server holds which disc decides each test's path through the lookup.
    Put(freedb_xmcd_.path(), "misc", "920a200b",
        Entry("920a200b", "Les Ogres / Été 85", "TTITLE0=Un\r\nTTITLE1= Deux \r\n"));
    Put(freedb_xmcd_.path(), "rock", "000b6928", Entry("000b6928", "A / Rock", "TTITLE0=r\r\n"));
    Put(freedb_xmcd_.path(), "jazz", "000b6928", Entry("000b6928", "B / Jazz", "TTITLE0=j\r\n"));
    Put(freedb_xmcd_.path(), "blues", "000b6928", Entry("000b6928", "C / Blues", "TTITLE0=b\r\n"));
    Put(gateway_xmcd_.path(), "data", "12345678", Entry("12345678", "Passerelle", "TTITLE0=g\r\n"));
    // Both servers start configured with an empty user, so every hello is the fixed one unless a
    // test calls Configure again.
    Configure(freedb_.BaseUrl(), GatewayBase());
  }

  // A server that does not accept a connection is given up after one second.
  void Configure(const std::string& freedb, const std::string& gateway,
                 const std::string& user = "") {
    // The whole file is rewritten on each call; since the lookup reads its settings afresh, a
    // Configure made inside a test takes effect at the next lookup.
    test::WriteFile(home_ / "config.ini", "[Param]\r\nserveur_freedb=" + freedb +
                                              "\r\nserveur_musicbrainz=" + gateway +
                                              "\r\nutilisateur_cddb=" + user +
                                              "\r\ndelai_connexion=1\r\n");
  }

  // Host and port without a scheme, the form the gateway key takes; the request is built on it
  // unchanged.
  std::string GatewayBase() const { return "127.0.0.1:" + std::to_string(gateway_.port()); }

  std::vector<std::string> Targets(const test::RefServer& server) const {
    std::vector<std::string> targets;
    for (const auto& r : server.Requests()) targets.push_back(r.target);
    return targets;
  }

  bool Logged(const std::u16string& line) const {
    return std::find(window_.log.begin(), window_.log.end(), line) != window_.log.end();
  }

  test::TempDir freedb_xmcd_;
  test::TempDir gateway_xmcd_;
  // Each server is declared after its entry directory, so that directory already exists when the
  // server is built; members are constructed in declaration order.
  test::RefServer freedb_{{.xmcd_dir = freedb_xmcd_.path()}};
  test::RefServer gateway_{{.xmcd_dir = gateway_xmcd_.path()}};
  test::TempDir home_;
  test::RecordingWindow window_;
  catalogue::CancelSignal cancel_;
  // transport_ and lookup_ keep references to members declared above them, so this declaration
  // order is also their construction order and must be kept.
  catalogue::Transport transport_{home_.path(), window_, window_, cancel_};
  ScriptedChooser chooser_;
  CddbLookup lookup_{transport_, chooser_, window_};
  Album album_;
  test::ScopedEnvironment environment_;
};

// Widens byte by byte, so it is fit only for ASCII text such as URLs; a non-ASCII byte would not
// become its UTF-16 character.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// One match: the query, then a read of the category and id taken from its reply line, both with
// the fixed hello; the gateway is never asked.
TEST_F(CddbLookupTest, OneMatchOnFreedbIsReadAndParsed) {
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kSampleId, album_));
  const std::string hello = "&hello=quavermill+ripper+Quavermill+4.0&proto=6";
  const std::string query = "/~cddb/cddb.cgi?cmd=" + std::string(kSampleQuery) + hello;
  const std::string read = "/~cddb/cddb.cgi?cmd=cddb+read+misc+920a200b+" + hello;
  EXPECT_EQ(Targets(freedb_), (std::vector<std::string>{query, read}));
  EXPECT_TRUE(gateway_.Requests().empty());
  // Log order: the source searched, the request, the reply, the verdict, the read request and its
  // reply; the last line is the block of titles that parsing logs.
  ASSERT_GE(window_.log.size(), 6u);
  EXPECT_EQ(window_.log[0], u"Recherche sur freedb");
  EXPECT_EQ(window_.log[1], u"Requete : " + Ascii(freedb_.BaseUrl() + query));
  EXPECT_EQ(window_.log[2], u"Retour : 200 misc 920a200b Les Ogres / Été 85\r\n");
  EXPECT_EQ(window_.log[3], u"Album trouvé");
  EXPECT_EQ(window_.log[4], u"Requete : " + Ascii(freedb_.BaseUrl() + read));
  EXPECT_TRUE(window_.log[5].starts_with(u"Retour : 210 misc 920a200b"));
  // TTITLE1 is " Deux " in the entry and comes back trimmed.
  EXPECT_EQ(album_.liste_pistes, (Texts{u"Un", u"Deux"}));
  EXPECT_EQ(album_.artiste, u"Les Ogres");
  EXPECT_EQ(album_.nom_album, u"Été 85");
  EXPECT_EQ(album_.genre, u"Chanson");
  EXPECT_EQ(album_.date_edition, u"1985");
  EXPECT_EQ(window_.log.back(), u"\r\nUn\r\nDeux\r\n");
  EXPECT_TRUE(window_.messages.empty());
}

TEST_F(CddbLookupTest, SeveralMatchesReadTheChosenCandidate) {
  // Answers with the index of "B / Jazz" whatever order the candidates come in, so the read that
  // follows must target the jazz category.
  chooser_.choose = [](const std::vector<std::u16string>& titles) {
    return static_cast<int>(std::find(titles.begin(), titles.end(), u"B / Jazz") - titles.begin());
  };
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kTripleId, album_));
  ASSERT_EQ(chooser_.shown.size(), 1u);
  EXPECT_EQ(chooser_.shown[0].size(), 3u);
  EXPECT_TRUE(Logged(u"Plusieurs albums trouvés"));
  const auto targets = Targets(freedb_);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_TRUE(targets[1].starts_with("/~cddb/cddb.cgi?cmd=cddb+read+jazz+000b6928+&hello="));
  EXPECT_EQ(album_.nom_album, u"Jazz");
  EXPECT_EQ(album_.liste_pistes, Texts{u"j"});
}

// With the default chooser, the mirror's three matches count as nothing found, so the gateway is
// asked once, knows nothing either, and the lookup ends with the final log line and a single
// message box.
TEST_F(CddbLookupTest, CancelledChoiceAsksTheGatewayAndNothingFoundEndsWithTheMessage) {
  EXPECT_FALSE(lookup_.rechercher_album_cddb(kTripleId, album_));
  EXPECT_EQ(chooser_.shown.size(), 1u);
  EXPECT_EQ(Targets(freedb_).size(), 1u);
  ASSERT_EQ(gateway_.Requests().size(), 1u);
  EXPECT_TRUE(Logged(u"Recherche sur musicbrainz"));
  EXPECT_TRUE(Logged(u"Aucun album ne correspond"));
  EXPECT_EQ(window_.log.back(),
            u"Aucun autre moteur de recherche, impossible de trouver le nom des pistes.");
  EXPECT_EQ(window_.messages, Texts{kNothingFoundMessage});
  EXPECT_TRUE(album_.liste_pistes.empty());
}

// The gateway base has no scheme, and both the logged request and the targets sent use it as is.
TEST_F(CddbLookupTest, NoMatchOnFreedbFallsBackToTheGatewayWithoutScheme) {
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kGatewayId, album_));
  EXPECT_EQ(Targets(freedb_).size(), 1u);
  const auto targets = Targets(gateway_);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_TRUE(targets[0].starts_with("/~cddb/cddb.cgi?cmd=cddb+query+12345678+1+150+300&hello="));
  EXPECT_TRUE(targets[1].starts_with("/~cddb/cddb.cgi?cmd=cddb+read+data+12345678+&hello="));
  EXPECT_TRUE(Logged(u"Requete : " + Ascii(GatewayBase()) +
                     u"/~cddb/cddb.cgi?cmd=cddb+query+12345678+1+150+300"
                     u"&hello=quavermill+ripper+Quavermill+4.0&proto=6"));
  EXPECT_EQ(album_.artiste, u"Passerelle");  // a title without " / " names the artist too
  EXPECT_EQ(album_.nom_album, u"Passerelle");
}

// An empty identification gets an error status from both servers, each logged as "Serveur
// indisponible", and then the nothing-found message.
TEST_F(CddbLookupTest, ErrorStatusOnBothServersWhenTheDiscCannotBeRead) {
  EXPECT_FALSE(lookup_.rechercher_album_cddb("", album_));
  EXPECT_EQ(std::count(window_.log.begin(), window_.log.end(), u"Serveur indisponible"), 2);
  EXPECT_EQ(window_.messages, Texts{kNothingFoundMessage});
}

TEST_F(CddbLookupTest, ReadReplyThatIsAnErrorIsParsedAndCountsAsFound) {
  // Prior values that the error body of the read, which has no keywords, must leave in place.
  album_.nom_album = u"Précédent";
  album_.genre = u"Rock";
  // The three entries are deleted before the choice is returned, so the read that follows gets a
  // 401 reply; it still counts as found, and the gateway is not asked.
  chooser_.choose = [&](const std::vector<std::u16string>&) {
    // The entry disappears between the query and the read.
    std::filesystem::remove_all(freedb_xmcd_ / "rock");
    std::filesystem::remove_all(freedb_xmcd_ / "jazz");
    std::filesystem::remove_all(freedb_xmcd_ / "blues");
    return 0;
  };
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kTripleId, album_));
  EXPECT_TRUE(std::any_of(window_.log.begin(), window_.log.end(),
                          [](const std::u16string& l) { return l.starts_with(u"Retour : 401"); }));
  EXPECT_TRUE(album_.liste_pistes.empty());
  EXPECT_EQ(album_.nom_album, u"Précédent");
  EXPECT_EQ(album_.genre, u"Rock");
  EXPECT_TRUE(gateway_.Requests().empty());
  EXPECT_TRUE(window_.messages.empty());
}

// A server that answers something that is no CDDB reply (a maintenance page) is
// logged as skipped with what it said, and the gateway is asked.
TEST_F(CddbLookupTest, AReplyWithoutANumericStatusSkipsThatServer) {
  // A page served at the CGI path in place of a CDDB reply; the base carries an extra path, to
  // which the request path is appended.
  test::TempDir updates;
  std::filesystem::create_directories(updates / "~cddb");
  test::WriteFile(updates / "~cddb" / "cddb.cgi", "<html>Maintenance</html>");
  test::RefServer page({.updates_dir = updates.path()});
  const std::string base = page.BaseUrl() + "/up_qm/ripper";
  Configure(base, GatewayBase());
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kGatewayId, album_));
  // The error quotes the first three characters of the body, "<ht", as the status it could not
  // read as a number.
  EXPECT_EQ(window_.log[3], kUnreadableReplyMessage +
                                std::u16string(u"''<ht'' n'est pas une valeur entière valide) : ") +
                                Ascii(base));
  EXPECT_EQ(window_.log[4], u"Recherche sur musicbrainz");
  EXPECT_EQ(page.Requests().size(), 1u);
  EXPECT_EQ(album_.nom_album, u"Passerelle");
}

// Every identification server is asked once: one that refuses the connection, answers
// with an error page or never answers is skipped with the reason, and the next is asked.
TEST_F(CddbLookupTest, AFreedbMirrorThatFailsIsAskedOnceAndTheGatewayAnswers) {
  window_.cancel_when_waiting = &cancel_;  // a retry would cancel the lookup
  // A loopback port that is expected to refuse the connection, logged with kUnreachableMessage and
  // the base.
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  test::RefServer failing({.fail = 1});
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {closed, kUnreachableMessage + Ascii(closed)},
      {failing.BaseUrl(), u"Serveur ignoré après un essai (le serveur " +
                              Ascii(failing.BaseUrl().substr(7)) +
                              u" répond par une erreur (HTTP 500) : il est en difficulté) : " +
                              Ascii(failing.BaseUrl())},
  };
  // Each case reconfigures and resets the log and the album, and the lookup must still end on the
  // gateway's entry.
  for (const auto& [freedb, skipped] : cases) {
    Configure(freedb, GatewayBase());
    window_.log.clear();
    album_ = {};
    EXPECT_TRUE(lookup_.rechercher_album_cddb(kGatewayId, album_)) << freedb;
    ASSERT_GE(window_.log.size(), 4u);
    EXPECT_EQ(window_.log[2], skipped);
    EXPECT_EQ(window_.log[3], u"Recherche sur musicbrainz");
    EXPECT_EQ(album_.nom_album, u"Passerelle");
  }
  // Over both cases the failing server received a single request: it was never retried.
  EXPECT_EQ(failing.Requests().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

TEST_F(CddbLookupTest, RepliesShorterThanAStatusAndARemainder) {
  // A number alone is a status with nothing after it; no number is the error.
  EXPECT_FALSE(lookup_.traiter_reponse_cddb(u"5", freedb_.BaseUrl(), album_));
  EXPECT_FALSE(lookup_.traiter_reponse_cddb(u"202", freedb_.BaseUrl(), album_));
  // Only the first two calls log: "5" is logged as an unavailable server, "202" as no match; the
  // empty reply throws before anything is logged.
  EXPECT_EQ(window_.log, (Texts{u"Serveur indisponible", u"Aucun album ne correspond"}));
  try {
    lookup_.traiter_reponse_cddb(u"", freedb_.BaseUrl(), album_);
    FAIL() << "no error raised";
  } catch (const CddbReplyError& e) {
    // The message quotes the empty reply between doubled single quotes.
    EXPECT_STREQ(e.what(), "'''' n'est pas une valeur entière valide");
  }
  EXPECT_TRUE(freedb_.Requests().empty());
}

// The registered address is split at its last "@", its "+" encoded as %2B, and the same hello is
// sent with both the query and the read.
TEST_F(CddbLookupTest, RegisteredAddressIsSentInTheHelloAndAccepted) {
  test::RefServer registered({.xmcd_dir = freedb_xmcd_.path(),
                              .cddb_users = {"jean.dupont+cd@mail.example.fr"}});
  Configure(registered.BaseUrl(), GatewayBase(), "jean.dupont+cd@mail.example.fr");
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kSampleId, album_));
  const std::string hello = "&hello=jean.dupont%2Bcd+mail.example.fr+Quavermill+4.0&proto=6";
  EXPECT_EQ(Targets(registered),
            (std::vector<std::string>{"/~cddb/cddb.cgi?cmd=" + std::string(kSampleQuery) + hello,
                                      "/~cddb/cddb.cgi?cmd=cddb+read+misc+920a200b+" + hello}));
  EXPECT_EQ(album_.nom_album, u"Été 85");
}

TEST_F(CddbLookupTest, UnregisteredHelloIsLoggedWithTheKeyToSetThenTheGatewayIsAsked) {
  // This server knows only another address, so the fixed hello is refused with a 500 reply naming
  // the developer; the hint is logged, then the gateway answers.
  test::RefServer registered({.xmcd_dir = freedb_xmcd_.path(),
                              .cddb_users = {"someone@example.org"}});
  Configure(registered.BaseUrl(), GatewayBase());
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kGatewayId, album_));
  const Texts freedb_part(window_.log.begin(), window_.log.begin() + 6);
  EXPECT_EQ(freedb_part[2], u"Retour : 500 Unknown developer email\r\n");
  EXPECT_EQ(freedb_part[3], kUnregisteredHelloMessage);
  EXPECT_EQ(freedb_part[4], u"Serveur indisponible");
  EXPECT_EQ(freedb_part[5], u"Recherche sur musicbrainz");
  EXPECT_EQ(album_.nom_album, u"Passerelle");

  // Only a 500 that names the developer or the e-mail address gets the hint.
  window_.log.clear();
  // The hint comes only with "500 Invalid EMAIL" and "500 No developer", so the match ignores
  // case; a 500 naming neither word and a 530 naming e-mail get none, and every reply logs
  // "Serveur indisponible" after any hint.
  for (const std::u16string reply : {u"500 Command syntax error.", u"530 Bad e-mail address",
                                     u"500 Invalid EMAIL", u"500 No developer"}) {
    EXPECT_FALSE(lookup_.traiter_reponse_cddb(reply, registered.BaseUrl(), album_));
  }
  EXPECT_EQ(window_.log, (Texts{u"Serveur indisponible", u"Serveur indisponible",
                                kUnregisteredHelloMessage, u"Serveur indisponible",
                                kUnregisteredHelloMessage, u"Serveur indisponible"}));
}

TEST_F(CddbLookupTest, ARefusalSentAsAServerErrorIsReadAsTheRefusalItHolds) {
  // The refusal comes with HTTP status 500 but its body is a CDDB reply, so it is read as one: a
  // single request, no retry, and the same log as a refusal sent with 200.
  test::RefServer refusing({.xmcd_dir = freedb_xmcd_.path(),
                            .cddb_users = {"someone@example.org"},
                            .cddb_error_status = 500});
  Configure(refusing.BaseUrl(), GatewayBase());
  window_.cancel_when_waiting = &cancel_;  // a retry would cancel the lookup
  EXPECT_TRUE(lookup_.rechercher_album_cddb(kGatewayId, album_));
  ASSERT_EQ(refusing.Requests().size(), 1u);
  EXPECT_EQ(refusing.Requests()[0].status, 500);
  EXPECT_EQ(Texts(window_.log.begin() + 2, window_.log.begin() + 6),
            (Texts{u"Retour : 500 Unknown developer email\r\n", kUnregisteredHelloMessage,
                   u"Serveur indisponible", u"Recherche sur musicbrainz"}));
  EXPECT_EQ(album_.nom_album, u"Passerelle");

  // A server error whose body is no CDDB reply is a failed request: the server is
  // skipped, and the gateway does not know the disc.
  window_.log.clear();
  Configure(freedb_.BaseUrl(), GatewayBase());
  // Now a 500 whose body is no CDDB reply: the mirror is skipped without a waiting message, and
  // since the gateway lacks the sample disc the lookup fails.
  freedb_.SetFaults(/*fail=*/1, /*drop=*/0);
  EXPECT_FALSE(lookup_.rechercher_album_cddb(kSampleId, album_));
  EXPECT_EQ(window_.CountLog(catalogue::kWaitingMessage), 0u);
  EXPECT_TRUE(window_.log[2].starts_with(u"Serveur ignoré après un essai ("));
}

// The artist contains a slash, and DTITLE and TTITLE0 are split across lines; joining comes before
// the cut at the first " / ", so "AC/DC" stays whole, "Back " plus "in Black" gives "Back in
// Black", and the 600-character title is rebuilt from pieces of 250, 250 and 100.
TEST_F(CddbLookupTest, ServedEntriesWithSlashesAndContinuedLinesAreReadWhole) {
  const std::string long_title(600, 'x');
  Put(freedb_xmcd_.path(), "rock", "00112233",
      "# xmcd\r\nDISCID=00112233\r\nDTITLE=AC/DC / Back \r\nDTITLE=in Black\r\n"
      "TTITLE0=" + long_title.substr(0, 250) + "\r\nTTITLE0=" + long_title.substr(250, 250) +
      "\r\nTTITLE0=" + long_title.substr(500) + "\r\nTTITLE1=Hells Bells\r\nEXTD=\r\n");
  EXPECT_TRUE(lookup_.rechercher_album_cddb("00112233 2 150 300 60", album_));
  EXPECT_EQ(window_.log[2], u"Retour : 200 rock 00112233 AC/DC / Back in Black\r\n");
  EXPECT_EQ(album_.artiste, u"AC/DC");
  EXPECT_EQ(album_.nom_album, u"Back in Black");
  EXPECT_EQ(album_.liste_pistes, (Texts{Ascii(long_title), u"Hells Bells"}));
}

// The default setup has a gateway; an empty key makes IgnorerTestPasserelle true, and after the
// mirror's no-match the lookup logs kGatewayNotSetMessage, asks no gateway and ends with the
// message box.
TEST_F(CddbLookupTest, EmptyGatewayKeyAsksNoGatewayAndEndsWithTheMessage) {
  EXPECT_FALSE(IgnorerTestPasserelle(home_ / "config.ini"));
  Configure(freedb_.BaseUrl(), "");
  EXPECT_TRUE(IgnorerTestPasserelle(home_ / "config.ini"));
  EXPECT_FALSE(lookup_.rechercher_album_cddb(kGatewayId, album_));
  EXPECT_TRUE(gateway_.Requests().empty());
  EXPECT_EQ(Texts(window_.log.begin() + 3, window_.log.end()),
            (Texts{u"Aucun album ne correspond", kGatewayNotSetMessage,
                   u"Aucun autre moteur de recherche, impossible de trouver le nom des pistes."}));
  EXPECT_EQ(window_.messages, Texts{kNothingFoundMessage});
}

TEST_F(CddbLookupTest, UnreachableGatewayIsAskedOnceLoggedAndSkipped) {
  // A retry would cancel the lookup: the test fails instead of waiting.
  window_.cancel_when_waiting = &cancel_;
  const std::string closed_port = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  // A host that drops connection attempts without a word: given up after the
  // connect time limit.
  const std::string silent_port = "127.0.0.1:" + std::to_string(gateway_.StalledPort());
  // Three unreachable gateways (a refused port, a name that does not resolve, a silent port) must
  // each give the same eight log lines, with the skip line at index 6.
  for (const std::string& gateway :
       {closed_port, test::UnresolvableHostName() + ":80", silent_port}) {
    Configure(freedb_.BaseUrl(), gateway);
    window_.log.clear();
    window_.messages.clear();
    EXPECT_FALSE(lookup_.rechercher_album_cddb(kGatewayId, album_)) << gateway;
    const std::u16string request = u"Requete : " + Ascii(gateway) + u"/~cddb/cddb.cgi?cmd=";
    ASSERT_EQ(window_.log.size(), 8u) << gateway;
    EXPECT_EQ(window_.log[4], u"Recherche sur musicbrainz");
    EXPECT_TRUE(window_.log[5].starts_with(request)) << gateway;
    EXPECT_EQ(window_.log[6], kUnreachableMessage + Ascii(gateway));
    EXPECT_EQ(window_.log[7],
              u"Aucun autre moteur de recherche, impossible de trouver le nom des pistes.");
    EXPECT_EQ(window_.messages, Texts{kNothingFoundMessage});
  }
  EXPECT_FALSE(std::filesystem::exists(transport_.MarkerFile()));
}

// Without a config.ini every key takes its default, and an empty user gives the fixed hello in the
// URL.
TEST(CddbSettings, DefaultsWithoutSettings) {
  test::TempDir home;
  const CddbSettings settings = LireReglagesCddb(home / "config.ini");
  EXPECT_EQ(settings.freedb, "http://gnudb.gnudb.org");
  EXPECT_EQ(settings.musicbrainz, "");
  EXPECT_EQ(settings.utilisateur, "");
  EXPECT_TRUE(IgnorerTestPasserelle(home / "config.ini"));
  EXPECT_EQ(CddbUrl("http://h", "cddb+read+misc+1+", CddbHello("")),
            "http://h/~cddb/cddb.cgi?cmd=cddb+read+misc+1+&hello=quavermill+ripper+Quavermill+4.0"
            "&proto=6");
}

TEST(CddbHello, AddressSplitAtItsLastAtSignEachPartEncoded) {
  // A quoted local part that contains "@" stays in the user because the split is at the last "@";
  // its quotes are encoded as %22 while its "@" is left as it is.
  const struct {
    std::string address;
    std::string hello;
  } cases[] = {
      {"", "quavermill+ripper+Quavermill+4.0"},
      {"ann@example.org", "ann+example.org+Quavermill+4.0"},
      {"a+b&c@d.example", "a%2Bb%26c+d.example+Quavermill+4.0"},
      {"\"a@b\"@c.example", "%22a@b%22+c.example+Quavermill+4.0"},
      {"ann", "ann+ripper+Quavermill+4.0"},
      {"ann@", "ann+ripper+Quavermill+4.0"},
      {"@example.org", "quavermill+example.org+Quavermill+4.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(CddbHello(c.address), c.hello) << c.address;
}

TEST(CddbReplySentAsServerError, OnlyStatus500WithACddbReplyAsItsBody) {
  // Three digits followed by CRLF, a blank or the end make a CDDB reply under status 500, even
  // when the digits are not 500; two digits, four digits, text or an empty body do not, and no
  // other HTTP status qualifies.
  const struct {
    long status;
    std::string body;
    bool answer;
  } cases[] = {
      {500, "500 Unknown developer email\r\n", true},
      {500, "530 Server error\r\n", true},
      {500, "500", true},
      {500, "409\r\n", true},
      {500, "Injected failure\n", false},
      {500, "<html>500</html>", false},
      {500, "50", false},
      {500, "5000 x", false},
      {500, "", false},
      {503, "500 Unknown developer email\r\n", false},
      {404, "404 page not found\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsCddbReplySentAsServerError(c.status, c.body), c.answer) << c.status << " " << c.body;
  }
}

}  // namespace
}  // namespace qm::cddb
