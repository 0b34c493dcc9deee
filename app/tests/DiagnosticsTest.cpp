// "Tester dialogue": the password and the three server tests against the reference
// server, as the log shows them and as the server receives them.
#include "app/tests/support/WindowFixture.h"
#include "app/cddb/CddbLookup.h"
#include "app/cddb/CddbSettings.h"
#include "app/window/QtText.h"
#include "app/workflow/Diagnostics.h"

namespace qm::test {
namespace {

// The exact CDDB query expected for disc 920a200b. The server targets and the logged request are
// both compared to it verbatim, so any change in how the query is built fails both checks.
constexpr char kQueryPath[] =
    "/~cddb/cddb.cgi?cmd=cddb+query+920a200b+11+150+17038+37959+53132+72932+87670+108848+"
    "128449+146868+160875+177428+2594&hello=quavermill+ripper+Quavermill+4.0&proto=6";

// Each test writes its own config and opens the window itself, because the gateway tests need a
// config.ini that differs from the default.
class DiagnosticsTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    InsertDisc("1");
    PutXmcd("misc", "920a200b",
            XmcdEntry("920a200b", "Les Cordes du Nord / Escales",
                      std::vector<std::string>(11, "Piste")));
    StartServer("album Escales\n");
  }

  // Clicks "Tester dialogue" answering the password box with `answer`.
  void RunDiagnostics(const std::u16string& answer) {
    // The password box is answered from this script. Clearing the requests leaves Targets()
    // holding only what this run sent.
    dialogs_.input_answer = answer;
    server_->ClearRequests();
    Click("Button3");
  }

  // Every request target the reference server received, in the order it arrived.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : server_->Requests()) targets.push_back(request.target);
    return targets;
  }
};

TEST_F(DiagnosticsTest, TheRightPasswordInAnyCaseRunsTheThreeTestsInOrder) {
  WriteConfig();
  OpenWindow();
  // All three casings of the right password must be accepted.
  for (const std::u16string answer : {u"violone57", u"VIOLONE57", u"Violone57"}) {
    SCOPED_TRACE(std::string(answer.begin(), answer.end()));
    // The log is emptied and the log panel collapsed, so the run can be seen to widen it to 800
    // and to write its lines from the top.
    window_->ViderLog();
    window_->SetLogPanelWidth(0);
    // Clearing the recorded inputs means each run must raise exactly one password prompt.
    dialogs_.inputs.clear();
    RunDiagnostics(answer);

    ASSERT_EQ(dialogs_.inputs.size(), 1u);
    EXPECT_EQ(dialogs_.inputs[0].title, u"Saisir le mot de passe");
    EXPECT_EQ(dialogs_.inputs[0].prompt, u"Mot de passe");
    EXPECT_EQ(dialogs_.inputs[0].max_length, 255);
    EXPECT_EQ(dialogs_.messages.back(),
              u"Cette fonction sert a vérifier le dialogue entre le Ripper et les différents "
              u"serveurs externes");
    EXPECT_EQ(Find<QWidget>("Panel_log")->width(), 800);

    const std::vector<std::string> targets = Targets();
    // The same query is sent twice, first as freedb and then through the MusicBrainz gateway, both
    // answered by the reference server. The catalogue call comes last, and only its prefix is
    // checked because it ends with a rand= value.
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], kQueryPath);
    EXPECT_EQ(targets[1], kQueryPath);
    EXPECT_EQ(targets[2].rfind("/application/ripper/audio_fonction_ripper.php?op=trouver_album&nom=&rand=", 0), 0u)
        << targets[2];

    const std::u16string base = window::ToU16(QString::fromStdString(server_->BaseUrl()));
    // The gateway is written as host:port with no scheme, which is how it appears after "requete
    // executée :".
    const std::u16string gateway =
        u"127.0.0.1:" + window::ToU16(QString::number(server_->port()));
    const std::u16string path = window::ToU16(QString::fromLatin1(kQueryPath));
    const std::u16string expected = u"La réponse du serveur devrait être du type (la réponse "
                                    u"peut changer dans le temps):";
    const std::vector<std::u16string> lines = LogLines();
    // The freedb test logs its URL on a line of its own, while the gateway test puts host and path
    // on the label's line. Each "expected" line is fixed text. The empty entries are the line
    // breaks that end the replies.
    const std::vector<std::u16string> wanted = {
        u"** Test de FreeDB avec un album exemple Les Cordes du Nord **",
        u"requete executée :",
        base + path,
        expected + u"200 misc 920a200b Les Cordes du Nord / Escales",
        u"La réponse que vous avez obtenue est :",
        u"200 misc 920a200b Les Cordes du Nord / Escales",
        u"",  // the reply's own line break: replies are logged as they come
        u"** Test de MusicBrainz avec un album exemple Les Cordes du Nord **",
        u"requete executée :" + gateway + path,
        expected + u"211 Found inexact matches, list follows (until terminating `.)",
        u"rock 000b6928 Harbour Lanterns / Tide Tables",
        u".",
        u"La réponse que vous avez obtenue est :",
        u"200 misc 920a200b Les Cordes du Nord / Escales",
        u"",
        u"** Test de dialogue avec le serveur Quavermill (" + base + u") **",
        u"requete executée :",
        base + u"/application/ripper/audio_fonction_ripper.php?op=trouver_album&nom=",
        u"La réponse du serveur est : ",
    };
    // Only the leading lines are compared, because the catalogue reply and anything after it
    // follow.
    ASSERT_GE(lines.size(), wanted.size());
    EXPECT_EQ(std::vector<std::u16string>(lines.begin(), lines.begin() + wanted.size()), wanted);
  }
}

TEST_F(DiagnosticsTest, AWrongPasswordIsToldAndACancelledBoxEndsSilently) {
  WriteConfig();
  OpenWindow();
  window_->ViderLog();
  // Each answer is refused: a changed digit, a trailing space, a dotted capital I, and an empty
  // answer, which stands for a cancelled box.
  for (const std::u16string answer : {u"violone58", u"violone57 ", u"VİOLONE57", u""}) {
    SCOPED_TRACE(std::string(answer.begin(), answer.end()));
    dialogs_.messages.clear();
    RunDiagnostics(answer);
    std::vector<std::u16string> told{workflow::kDiagnosticsIntro};
    // The intro is shown before the prompt every time. A cancelled box adds no wrong-password
    // message.
    if (!answer.empty()) told.push_back(workflow::kWrongPasswordMessage);
    EXPECT_EQ(dialogs_.messages, told);
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(Find<QWidget>("Panel_log")->width(), 0);
    // An empty log still reads as one empty line.
    EXPECT_EQ(LogLines(), std::vector<std::u16string>{u""});
  }
}

TEST_F(DiagnosticsTest, WithoutAGatewayItsTestIsSkippedWithTheReason) {
  WriteConfig();
  // This config has no serveur_musicbrainz key, so the gateway test is skipped with its reason and
  // only the freedb query and the catalogue call reach the server.
  WriteFile(home_.path() / "config.ini",
            "[Param]\r\nadresse_serveur_qm=" + server_->BaseUrl() +
                "\r\nserveur_freedb=" + server_->BaseUrl() + "\r\n");
  OpenWindow();
  window_->ViderLog();
  RunDiagnostics(u"violone57");
  EXPECT_EQ(Targets().size(), 2u);
  EXPECT_TRUE(Logged(cddb::kGatewayNotSetMessage));
  EXPECT_TRUE(Logged(u"** Test de dialogue avec le serveur Quavermill (" +
                     window::ToU16(QString::fromStdString(server_->BaseUrl())) + u") **"));
}

// A freedb mirror that refuses the hello with HTTP status 500 and a gateway that never
// accepts a connection: each is asked once and the test goes on to the catalogue.
TEST_F(DiagnosticsTest, ARefusalWithStatus500AndASilentGatewayAreAskedOnce) {
  // A mirror that refuses CDDB requests with status 500, paired with a gateway port that never
  // accepts a connection.
  RefServer refusing({.cddb_users = {"someone@example.org"}, .cddb_error_status = 500});
  const std::string gateway = "127.0.0.1:" + std::to_string(server_->StalledPort());
  WriteFile(home_.path() / "config.ini",
            "[Param]\r\nadresse_serveur_qm=" + server_->BaseUrl() +
                "\r\nserveur_freedb=" + refusing.BaseUrl() + "\r\nserveur_musicbrainz=" +
                gateway + "\r\ndelai_connexion=1\r\n");
  OpenWindow();
  window_->ViderLog();
  RunDiagnostics(u"violone57");
  // The refusing mirror is asked only once, and the reference server receives only the catalogue
  // request.
  EXPECT_EQ(refusing.Requests().size(), 1u);
  EXPECT_EQ(Targets().size(), 1u);  // the catalogue test
  const std::vector<std::u16string> lines = LogLines();
  // Returns the line that follows the first occurrence of the given line, or "(none)" when it is
  // missing or last.
  const auto after = [&](const std::u16string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() || it + 1 == lines.end() ? std::u16string(u"(none)") : *(it + 1);
  };
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u"La réponse que vous avez obtenue est :"), 2);
  // The first reply logged is the mirror's 500 refusal text, exactly as it was received.
  EXPECT_EQ(after(u"La réponse que vous avez obtenue est :"), u"500 Unknown developer email");
  EXPECT_TRUE(Logged(cddb::kUnreachableMessage +
                     window::ToU16(QString::fromStdString(gateway))));
  // The catalogue test runs without logging the waiting message.
  EXPECT_FALSE(Logged(catalogue::kWaitingMessage));
  EXPECT_TRUE(Logged(u"** Test de dialogue avec le serveur Quavermill (" +
                     window::ToU16(QString::fromStdString(server_->BaseUrl())) + u") **"));
}

}  // namespace
}  // namespace qm::test
