// Every wait of the window ends when the operator says so, and every failure names its
// cause: an identification server that refuses or stands still is asked once and the
// scan goes on from the next source; the banner's stop ends the wait of a scan, a
// search or the diagnostics (refused, stalled or huge answers), "Réessayer maintenant"
// ends a pause at once; a refused disc image, a missing drive and a temporary folder
// that cannot be written each say so, and no server is asked about a disc not read.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/cddb/CddbLookup.h"
#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"
#include "app/workflow/DiscAbsence.h"
#include "common/TextCodec.h"
#include "common/UniqueFd.h"
#include "tests/support/SilentSocket.h"

namespace qm::test {
namespace {

// An address of this machine where nothing listens: connections are refused.
std::string RefusingUrl() {
  const UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// A server that answers every request with the same bytes (a reply that announces 2 GB)
// and counts the requests.
class FixedAnswerServer {
 public:
  explicit FixedAnswerServer(std::string answer) : answer_(std::move(answer)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_.get(), 8), 0);
    socklen_t length = sizeof address;
    getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    thread_ = std::thread([this] { Serve(); });
  }
  ~FixedAnswerServer() {
    shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
  }
  FixedAnswerServer(const FixedAnswerServer&) = delete;
  FixedAnswerServer& operator=(const FixedAnswerServer&) = delete;

  const std::string& url() const { return url_; }
  int requests() const { return requests_.load(); }

 private:
  void Serve() {
    for (;;) {
      const UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = read(connection.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
      }
      ++requests_;
      (void)!write(connection.get(), answer_.data(), answer_.size());
    }
  }

  std::string answer_;
  UniqueFd listener_{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  std::string url_;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

class WaitsAndCausesTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    environment_.Set("QM_RETRY_PAUSE_MS", "600000");  // a pause no test waits out
    const std::string identification = InsertDisc("3,2,2.5");
    disc_id_ = identification.substr(0, identification.find(' '));
  }

  // The reference server as catalogue and the other services, but for the `settings`
  // lines given (they come first in the file: the first occurrence of a key counts);
  // then the catalogue's address as the window holds it, when `catalogue` is given.
  void Open(const std::string& settings = "", const std::string& catalogue = "") {
    StartServer("album Les Quatre Saisons\nid QS-1\n");
    WriteConfig();
    const std::string section = "[Param]\r\n";
    WriteFile(home_.path() / "config.ini",
              section + settings + ReadFile(home_.path() / "config.ini").substr(section.size()));
    OpenWindow();
    if (!catalogue.empty()) window_->State().var_url_serveur = catalogue;
  }

  bool LoggedStartingWith(const std::u16string& text) const {
    for (const auto& line : LogLines()) {
      if (line.starts_with(text)) return true;
    }
    return false;
  }

  // Presses `button` of the banner once it shows (with that button), while `handler`
  // runs; the banner's text at that moment is kept.
  void PressInBanner(const char* button) {
    WhenDuring([this, button] { return Shown("Panel_attente") && Shown(button); },
               [this, button] {
                 banner_ = Find<QLabel>("Label_attente")->text();
                 Click(button);
               });
  }

  size_t CddbRequests() const {
    size_t n = 0;
    for (const auto& r : server_->Requests()) n += r.target.starts_with("/~cddb/");
    return n;
  }
  QString Status() const { return Find<QStatusBar>("StatusBar1")->currentMessage(); }
  int Albums() const { return Find<QComboBox>("ComboBoxEx_liste_album")->count(); }

  QString banner_;
  std::string disc_id_;
};

// The freedb mirror refuses the connection, the gateway is not set, the web service
// knows nothing: the scan goes on to the CD-Text at once, with no pause.
TEST_F(WaitsAndCausesTest, ARefusingFreedbMirrorIsSkippedAndTheCdTextNamesTheDisc) {
  const std::filesystem::path cue = images_.path() / "disc.cue";
  WriteFile(cue, "TITLE \"Les Quatre Saisons\"\n" + ReadFile(cue));
  const std::string refusing = RefusingUrl();
  Open("serveur_freedb=" + refusing + "\r\nserveur_musicbrainz=\r\n");
  Click("btn_scanner_cd");
  EXPECT_EQ(Find<QLineEdit>("Edit_nom_album_recherche")->text(),
            QStringLiteral("Les Quatre Saisons"));
  EXPECT_TRUE(Logged(cddb::kUnreachableMessage + text::DecodeUtf8(refusing)));
  EXPECT_TRUE(Logged(u"Album trouvé dans le CD-Text"));
  EXPECT_FALSE(Logged(catalogue::kWaitingMessage));
  EXPECT_EQ(Albums(), 1);
  EXPECT_TRUE(dialogs_.messages.empty());
}

// The stop of the banner ends each wait: a scan whose freedb mirror takes the request
// and never answers, a search and the diagnostics whose catalogue does the same or
// refuses. The activity says it was stopped and offers no album of an earlier search.
TEST_F(WaitsAndCausesTest, TheBannersStopEndsTheWaitOfAScanASearchAndTheDiagnostics) {
  const SilentSocket silent;
  const std::string refusing = RefusingUrl();
  struct Case {
    std::string freedb;     // empty: the reference server
    std::string catalogue;  // empty: the reference server
    const char* button;
    std::u16string stopped;
  };
  const std::u16string search_stopped =
      u"Arrêt demandé : fin de la recherche dans Quavermill sans attendre la réponse du serveur.";
  const std::vector<Case> cases = {
      {silent.url(), "", "btn_scanner_cd",
       u"Arrêt demandé : fin du scan sans attendre la réponse du serveur."},
      {"", silent.url(), "JvSpeedButton1", search_stopped},
      {"", refusing, "JvSpeedButton1", search_stopped},
      {silent.url(), "", "Button3",
       u"Arrêt demandé : fin du test de dialogue sans attendre la réponse du serveur."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freedb + c.catalogue + c.button);
    Open(c.freedb.empty() ? "" : "serveur_freedb=" + c.freedb + "\r\n", c.catalogue);
    window_->State().tableau_album = {{u"1", u"D'un autre disque", 0}};
    Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Saisons"));
    dialogs_.input_answer = u"violone57";
    PressInBanner("btn_stopper_attente");
    Click(c.button);
    EXPECT_FALSE(banner_.isEmpty()) << "the banner showed its stop";
    EXPECT_TRUE(LoggedStartingWith(c.stopped));
    EXPECT_EQ(window::ToU16(Status()).substr(0, c.stopped.size()), c.stopped);
    EXPECT_FALSE(Shown("Panel_attente"));
    EXPECT_TRUE(dialogs_.messages.empty() || c.button == std::string("Button3"));
    if (c.button != std::string("Button3")) {
      EXPECT_TRUE(window_->State().tableau_album.empty());
      EXPECT_EQ(Albums(), 0);
      EXPECT_FALSE(Enabled("btn_rip_cd"));
    }
    EXPECT_TRUE(window_->isVisible());
    window_.reset();
    dialogs_.messages.clear();
    banner_.clear();
  }
}

// A pause of a minute (here ten) before the next attempt ends at once with
// "Réessayer maintenant": the catalogue, back after its failure, answers the search.
TEST_F(WaitsAndCausesTest, RetryNowEndsThePauseOfASearchAtOnce) {
  Open();
  server_->SetFaults(/*fail=*/1, /*drop=*/0);
  PressInBanner("btn_reessayer_attente");
  Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Les Quatre Saisons"));
  Click("JvSpeedButton1");
  EXPECT_TRUE(banner_.endsWith(QStringLiteral("Nouvel essai dans 600 s."))) << banner_.toStdString();
  EXPECT_EQ(Albums(), 1);
  EXPECT_FALSE(Shown("Panel_attente"));
  EXPECT_TRUE(Enabled("btn_rip_cd"));
}

// An upload waiting out its pause is tried again at once with "Réessayer maintenant",
// and every track arrives.
TEST_F(WaitsAndCausesTest, RetryNowEndsThePauseOfAnUploadAtOnce) {
  PutXmcd("classical", disc_id_, XmcdEntry(disc_id_, "Vivaldi / Les Quatre Saisons", {"a", "b", "c"}));
  Open();
  ScanAndRip();
  WhenUploadStarts(2, [&] { server_->SetFaults(1, 0); });
  PressInBanner("btn_reessayer_attente");
  Click("Btn_envoi_piste");
  EXPECT_TRUE(banner_.endsWith(QStringLiteral("Nouvel essai dans 600 s."))) << banner_.toStdString();
  ASSERT_EQ(StoredAlbums(*server_).size(), 1u);
  EXPECT_EQ(StoredAlbums(*server_)[0].pistes.size(), 3u);
  EXPECT_TRUE(StoredAlbums(*server_)[0].disponible);
  EXPECT_FALSE(Shown("Panel_attente"));
}

// A catalogue reply that announces 2 GB is refused once, not asked for again: the
// search ends with a message that says what was refused and where.
TEST_F(WaitsAndCausesTest, AHugeCatalogueReplyEndsTheSearchWithWhatWasRefused) {
  const FixedAnswerServer huge("HTTP/1.0 200 OK\r\nContent-Length: 2147483648\r\n\r\n<?xml");
  Open("", huge.url());
  window_->State().tableau_album = {{u"1", u"D'un autre disque", 0}};
  Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Saisons"));
  Click("JvSpeedButton1");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  const std::u16string& message = dialogs_.messages[0];
  EXPECT_TRUE(message.starts_with(u"Requête abandonnée sans nouvel essai : la réponse de " +
                                  text::DecodeUtf8(huge.url().substr(7)) +
                                  u" est bien plus longue que prévu"))
      << text::EncodeUtf8(message);
  EXPECT_NE(message.find(u"trouver_album"), std::u16string::npos);
  EXPECT_EQ(huge.requests(), 1);
  EXPECT_EQ(Albums(), 0);
  EXPECT_FALSE(Logged(catalogue::kWaitingMessage));
}

// A CUE sheet with a line that does not parse or whose BIN is missing, and no drive at
// all: the scan says which and why, and asks no server about a disc it could not read.
TEST_F(WaitsAndCausesTest, ARefusedSheetAndAMissingDriveAreNamedAndNoServerIsAsked) {
  Open();
  const std::filesystem::path cue = images_.path() / "disc.cue";
  const std::string sheet = ReadFile(cue);
  const std::u16string refused_start =
      u"L'image de disque " + text::DecodeUtf8(cue.string()) + u" est refusée : disc.cue: ";
  for (const bool garbage : {true, false}) {
    SCOPED_TRACE(garbage ? "a garbage line" : "the BIN missing");
    if (garbage) {
      WriteFile(cue, sheet + "GARBAGE 12\n");
    } else {
      std::filesystem::remove(images_.path() / "disc.bin");
      WriteFile(cue, "REM the BIN is gone\n" + sheet);  // read again: the sheet changed
    }
    dialogs_.messages.clear();
    Click("btn_scanner_cd");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const std::u16string& refused = dialogs_.messages[0];
    EXPECT_TRUE(refused.starts_with(refused_start)) << text::EncodeUtf8(refused);
    EXPECT_NE(refused.find(u"line "), std::u16string::npos) << text::EncodeUtf8(refused);
    EXPECT_TRUE(LoggedStartingWith(refused_start));
    EXPECT_EQ(CddbRequests(), 0u);
    EXPECT_FALSE(Enabled("btn_rip_cd"));
  }

  window_.reset();
  dialogs_.messages.clear();
  cd_images_ = std::make_unique<ScopedCdImages>(std::vector<std::filesystem::path>{});
  OpenWindow();
  Click("btn_scanner_cd");
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::kScanWithoutDriveMessage});
  EXPECT_EQ(CddbRequests(), 0u);
}

// A temporary folder the program cannot write into is told before the rip starts,
// naming it, and nothing is ripped.
TEST_F(WaitsAndCausesTest, ATemporaryFolderThatCannotBeWrittenStopsTheRipBeforeItStarts) {
  PutXmcd("classical", disc_id_, XmcdEntry(disc_id_, "Vivaldi / Les Quatre Saisons", {"a"}));
  Open();
  Click("btn_scanner_cd");
  ASSERT_TRUE(Enabled("btn_rip_cd"));
  std::filesystem::remove_all(Temp());
  WriteFile(Temp(), "a file where the folder should be");
  Click("btn_rip_cd");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(dialogs_.messages[0].starts_with(u"Le dossier " + text::DecodeUtf8(Temp().string()) +
                                               u" n'est pas accessible en écriture (dossier absent)"))
      << text::EncodeUtf8(dialogs_.messages[0]);
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_EQ(ReadFile(Temp()), "a file where the folder should be");
}

}  // namespace
}  // namespace qm::test
