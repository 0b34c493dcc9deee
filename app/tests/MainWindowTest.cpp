// The main window from start to its first idle moment, its log and its small buttons.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <unistd.h>

#include <sstream>

#include "app/tests/support/WindowFixture.h"
#include "app/update/tests/ZipFixture.h"
#include "app/window/QtText.h"
#include "app/workflow/CatalogueSearch.h"
#include "app/workflow/DriveList.h"
#include "app/workflow/Startup.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/Until.h"

namespace qm::test {
namespace {

// Each test starts with a disc image inserted from "1,1". It also starts a server whose update
// folder is updates_. The server holds one album, so a test only has to write config.ini before
// opening the window.
class MainWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    InsertDisc("1,1");
    StartServer("album Les Quatre Saisons\n", updates_.path());
  }
  // The folder the server offers updates from; the updater test writes ripperaction.zip into it.
  TempDir updates_;
};

// On a normal start the drive list holds the inserted image. Its caption uses only the file name,
// while the tool tip carries the full path. Only scanning is possible, and the log panel stays
// collapsed at width 0.
TEST_F(MainWindowTest, StartsIdleWithTheVersionInTheCaptionAndTheImageAsADrive) {
  WriteConfig();
  OpenWindow();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Quavermill Ripper ") + kProgramVersion);
  auto* drives = Find<QComboBox>("ComboBoxDrives");
  ASSERT_EQ(drives->count(), 1);
  EXPECT_EQ(drives->currentIndex(), 0);
  EXPECT_EQ(drives->itemText(0), QStringLiteral("Image disc.cue"));
  EXPECT_EQ(drives->itemData(0, Qt::ToolTipRole).toString(),
            QString::fromStdString((images_.path() / "disc.cue").string()));
  EXPECT_TRUE(Enabled("btn_scanner_cd"));
  EXPECT_FALSE(Enabled("btn_rip_cd"));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_FALSE(Shown("Panel_rip"));
  EXPECT_FALSE(Shown("Panel_envoi_en_cours"));
  EXPECT_FALSE(Enabled("btn_stop"));
  EXPECT_FALSE(Enabled("btn_stopper_envoi"));
  EXPECT_TRUE(Find<QCheckBox>("CheckBox_open_cd")->isChecked());
  EXPECT_EQ(Find<QWidget>("Panel_log")->width(), 0);
  EXPECT_EQ(Find<QTableWidget>("JvStringGrid2")->rowCount(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Temp()));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(dialogs_.errors.empty());
}

// No WriteConfig here, so config.ini is missing. The processed events let the start-up give its
// message and hide the window; there is no error dialog.
TEST_F(MainWindowTest, WithoutConfigIniTheProgramSaysSoAndEnds) {
  OpenWindow();
  ProcessEvents();
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::kNoServerAddressMessage});
  EXPECT_FALSE(window_->isVisible());
}

// DossiersProgramme separates the configuration folder from the cache folder. The window then
// reads config.ini from the first and puts Temp under the second, not under the program folder.
TEST_F(MainWindowTest, AnInstalledProgramReadsItsConfigurationAndWritesItsFilesInTheUsersFolders) {
  WriteConfig();  // kept in the program folder, copied below
  TempDir user;
  const std::filesystem::path config = user.path() / ".config" / "quavermill-ripper";
  const std::filesystem::path cache = user.path() / ".cache" / "quavermill-ripper";
  // Without config.ini the message says where it is expected.
  window_ = std::make_unique<window::TForm1>(dialogs_, workflow::DossiersProgramme(config, cache),
                                             BinPath("Qm_ripper"));
  window_->show();
  ProcessEvents();
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::u16string>{std::u16string(workflow::kNoServerAddressMessage) +
                                        u"\r\nFichier attendu : " +
                                        window::ToU16(QString::fromStdString((config / "config.ini").string()))});
  // The temporary folder is created even when the start stops for a missing config.ini.
  EXPECT_TRUE(std::filesystem::is_directory(cache / "Temp"));
  // The first window is destroyed before the second is built, so only one window on these folders
  // is alive at a time.
  window_.reset();

  // With it, the window starts; a scan empties the temporary folder of the cache.
  std::filesystem::copy_file(home_.path() / "config.ini", config / "config.ini");
  dialogs_.messages.clear();
  window_ = std::make_unique<window::TForm1>(dialogs_, workflow::DossiersProgramme(config, cache),
                                             BinPath("Qm_ripper"));
  window_->show();
  ProcessEvents();
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->State().ConfigIni(), config / "config.ini");
  EXPECT_EQ(window_->State().chem_temporaire, cache / "Temp");
}

TEST_F(MainWindowTest, WithoutADriveTheOperatorIsToldAndTheListStaysEmpty) {
  // An empty image list leaves no drive. The operator gets an error, not a message, and unlike a
  // missing config.ini the window stays open.
  cd_images_ = std::make_unique<ScopedCdImages>(std::vector<std::filesystem::path>{});
  WriteConfig();
  OpenWindow();
  EXPECT_EQ(dialogs_.errors, std::vector<std::u16string>{workflow::kNoDriveMessage});
  EXPECT_EQ(Find<QComboBox>("ComboBoxDrives")->count(), 0);
  EXPECT_TRUE(window_->isVisible());
}

// Both images are named disc.cue and differ only in their folders. So each caption adds the parent
// folder's name, which keeps the two entries apart.
TEST_F(MainWindowTest, ImagesOfOneNameAreToldApartAndAScannedOneShowsItsTitle) {
  TempDir other;
  const std::filesystem::path first = images_.path() / "disc.cue";
  const std::filesystem::path second = MakeDiscImage(other.path(), "disc", {"--seconds", "2"});
  cd_images_.reset();
  cd_images_ = std::make_unique<ScopedCdImages>(std::vector{first, second});
  // The CDDB identifier's part before its first space is the key that PutXmcd files the entry
  // under, so the scan finds the title.
  const std::string id = BASS_CD_GetID(FirstImageDrive(), BASS_CDID_CDDB);
  const std::string disc_id = id.substr(0, id.find(' '));
  PutXmcd("classical", disc_id,
          XmcdEntry(disc_id, "Vivaldi / Les Quatre Saisons", {"Printemps", "Été"}));
  WriteConfig();
  OpenWindow();
  auto* drives = Find<QComboBox>("ComboBoxDrives");
  const auto caption = [](const std::filesystem::path& image) {
    return QStringLiteral("Image ") +
           QString::fromStdString((image.parent_path().filename() / "disc.cue").string());
  };
  ASSERT_EQ(drives->count(), 2);
  EXPECT_EQ(drives->itemText(0), caption(first));
  EXPECT_EQ(drives->itemText(1), caption(second));

  Click("btn_scanner_cd");
  EXPECT_EQ(window_->State().album_en_cours.nom_album, u"Les Quatre Saisons");
  // Only the scanned drive, the first, gets " — " and the album name appended. The other caption
  // is left as it was.
  EXPECT_EQ(drives->itemText(0), caption(first) + QStringLiteral(" — Les Quatre Saisons"));
  EXPECT_EQ(drives->itemText(1), caption(second));
  // list_drive_lettre holds the full image paths in the same order as the combo box items.
  EXPECT_EQ(window_->State().list_drive_lettre,
            (std::vector<std::string>{first.string(), second.string()}));
}

// The first window is minimized and another window is made active. This way the check below can
// only pass if the second copy restores and activates the first.
TEST_F(MainWindowTest, ASecondCopyFromTheSameFolderBringsTheFirstToTheFrontAndEnds) {
  WriteConfig();
  OpenWindow();
  window_->showMinimized();
  QWidget elsewhere;  // the window the operator was working in
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(Until([&] {
    QApplication::processEvents();
    return elsewhere.isActiveWindow();
  }, std::chrono::seconds(30)));

  ScriptedDialogs second_dialogs;
  // The second copy is built on the same home folder with its own dialogs. It must hide itself
  // without saying anything.
  window::TForm1 second(second_dialogs, home_.path(), BinPath("Qm_ripper"));
  second.show();
  ASSERT_TRUE(Until([&] {
    QApplication::processEvents();
    return !second.isVisible() && window_->isActiveWindow();
  }, std::chrono::seconds(30))) << "the first copy's window was not brought to the front";
  EXPECT_FALSE(window_->isMinimized());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(second_dialogs.messages.empty());
}

// With PATH pointing at an empty folder and both browser variables unset, nothing can open the
// back-office page. The message then carries the page's full address on this server.
TEST_F(MainWindowTest, CreatingAnAlbumWithoutABrowserSaysSoWithTheAddress) {
  WriteConfig();
  OpenWindow();
  // No program on PATH opens an address (the offscreen platform has none either).
  TempDir no_programs;
  environment_.Set("PATH", no_programs.path().string());
  environment_.Unset("BROWSER");
  environment_.Unset("DEFAULT_BROWSER");
  Click("Btn_creer_nouvel_album");
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::u16string>{workflow::MessageNavigateurAbsent(
                server_->BaseUrl() + "/quavermill_backoffice/audio_edit_album.php")});
}

// A version file in the update archive that is higher than the program's own makes the start hand
// over to the updater and hide the window.
TEST_F(MainWindowTest, ANewerVersionOnTheServerStartsTheUpdaterAndEndsTheProgram) {
  // The program's version with its last number one higher.
  std::string newer = kProgramVersion;
  // If the version has no dot, rfind gives npos and npos + 1 wraps to 0, so the whole string is
  // taken as the number. For example, 1.2.9 gives 1.2.10.
  const size_t last = newer.rfind('.') + 1;
  newer = newer.substr(0, last) + std::to_string(std::stoi(newer.substr(last)) + 1);
  WriteZip(updates_.path() / "ripperaction.zip", {{"ripperaction.lst", newer + "\r\n"}});
  const auto updater = home_.path() / "updater";
  // It writes its arguments, then its process id and session id (a session of its own:
  // the same two numbers).
  WriteFile(updater, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/updater-args.tmp\"\n"
                     "echo $$ $(cut -d' ' -f6 /proc/$$/stat) >> \"$(dirname \"$0\")/updater-args.tmp\"\n"
                     "mv \"$(dirname \"$0\")/updater-args.tmp\" \"$(dirname \"$0\")/updater-args\"\n");
  // owner_all includes execute, which the program needs to run the script.
  std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
  WriteConfig();
  OpenWindow();
  ProcessEvents();
  EXPECT_FALSE(window_->isVisible());
  const auto args = home_.path() / "updater-args";
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(args); }, std::chrono::seconds(30)))
      << "the updater's arguments";
  std::istringstream lines(ReadFile(args));
  std::string arguments;
  pid_t pid = 0, session = 0;
  std::getline(lines, arguments);
  lines >> pid >> session;
  EXPECT_EQ(arguments, std::string("ripper ") + kProgramVersion);
  // Equal process and session ids mean the updater leads a new session, and the next check shows
  // it is not the test's session.
  EXPECT_EQ(session, pid);
  EXPECT_NE(session, getsid(0));
}

// 501 single lines drop "ligne 1". The next message holds two lines joined by \r\n and counts as
// two, which drops "ligne 2" and "ligne 3", so "ligne 4" comes first.
TEST_F(MainWindowTest, TheLogKeepsFiveHundredLinesCountingEachLineOfAMessage) {
  WriteConfig();
  OpenWindow();
  for (int i = 1; i <= 501; ++i) window_->ajouter_log(u"ligne " + window::ToU16(QString::number(i)));
  std::vector<std::u16string> lines = LogLines();
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), u"ligne 2");
  EXPECT_EQ(lines.back(), u"ligne 501");

  window_->ajouter_log(u"Error saving ID3v2 tag, error code: 6\r\nError writing file.");
  lines = LogLines();
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), u"ligne 4");
  EXPECT_EQ(lines.back(), u"Error writing file.");
  // Each line starts with the local date and time.
  const QString first = Find<QPlainTextEdit>("Memo_log")->toPlainText().section('\n', 0, 0);
  EXPECT_TRUE(first.endsWith(QStringLiteral(" - ligne 4"))) << first.toStdString();
  // The separator must come after more than eight characters, so the date and time before it are
  // not empty.
  EXPECT_GT(first.indexOf(QStringLiteral(" - ")), 8);
}

// The log of the day is kept in rapports/ beside config.ini, every line as the window
// shows it (the window keeps its last 500 only); a folder that cannot be written is said
// once in the window and stops nothing.
TEST_F(MainWindowTest, TheLogIsKeptInADailyFileAndAnUnwritableFolderIsSaidOnce) {
  WriteConfig();
  OpenWindow();
  for (int i = 1; i <= 501; ++i)
    window_->ajouter_log(u"ligne " + window::ToU16(QString::number(i)));
  std::string journal;
  // Every file in rapports is read, so the test does not depend on how the daily file is named.
  for (const auto& entry : std::filesystem::directory_iterator(home_.path() / "rapports")) {
    journal += ReadFile(entry.path());
  }
  // "ligne 1" has left the window but must still be in the file.
  EXPECT_NE(journal.find(" - ligne 1\n"), std::string::npos);
  EXPECT_NE(journal.find(" - ligne 501\n"), std::string::npos);

  window_.reset();
  std::filesystem::remove_all(home_.path() / "rapports");
  // A plain file named rapports keeps the folder from being created.
  WriteFile(home_.path() / "rapports", "");  // a file where the folder should be
  OpenWindow();
  window_->ajouter_log(u"un");
  window_->ajouter_log(u"deux");
  // Two lines are logged but the failure is counted once: only lines starting with the warning
  // text count.
  size_t said = 0;
  for (const auto& line : LogLines())
    said += line.rfind(u"Le journal n'a pas pu être enregistré dans ", 0) == 0;
  EXPECT_EQ(said, 1u);
  EXPECT_TRUE(Logged(u"deux"));
}

// Button1 switches the log panel between width 0 and 400.
TEST_F(MainWindowTest, LogButtonShowsAndHidesTheLogPanel) {
  WriteConfig();
  OpenWindow();
  Click("Button1");
  EXPECT_EQ(Find<QWidget>("Panel_log")->width(), 400);
  Click("Button1");
  EXPECT_EQ(Find<QWidget>("Panel_log")->width(), 0);
}

// The grid shows two titles under a row that holds no track, so titles are read from row 1.
TEST_F(MainWindowTest, ClearingTheTitlesAsksFirstAndThenShowsTheFileNames) {
  WriteConfig();
  OpenWindow();
  auto& album = window_->State().album_en_cours;
  album.liste_pistes = {u"Un", u"Deux"};
  album.liste_fichier_pistes = {u"/x/Track1.mp3", u"/x/Track2.mp3"};
  window_->ShowGrid(workflow::afficher_liste_pistes(album, 1));

  // With the answer No, the question is asked but titles and list stay as they were.
  dialogs_.confirm_answer = false;
  Click("btn_vider_piste");
  EXPECT_EQ(dialogs_.questions,
            std::vector<std::u16string>{u"Êtes-vous sûr de vouloir vider la liste de pistes?"});
  EXPECT_EQ(window_->GridTitle(1), u"Un");
  EXPECT_EQ(album.liste_pistes.size(), 2u);

  // With Yes, the titles are emptied and each row falls back to its file name without the folder.
  dialogs_.confirm_answer = true;
  Click("btn_vider_piste");
  EXPECT_TRUE(album.liste_pistes.empty());
  EXPECT_EQ(window_->GridRowCount(), 3);
  EXPECT_EQ(window_->GridTitle(1), u"Track1.mp3");
  EXPECT_EQ(window_->GridTitle(2), u"Track2.mp3");
}

}  // namespace
}  // namespace qm::test
