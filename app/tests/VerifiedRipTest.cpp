// A verified rip through the window: the tracks' AccurateRip checksums, computed while
// they were read, against entries the reference server serves; entries written here
// from checksums computed independently (whipper's accuraterip-checksum on the disc's
// own bytes).
#include <QStatusBar>
#include <QTableWidget>

#include "app/accuraterip/AccurateRipEntry.h"
#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"
#include "platform/AccurateRip.h"
#include "tests/support/AccurateRipEntryWriter.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/SilentSocket.h"
#include "tests/support/Until.h"

namespace qm::test {
namespace {

constexpr uint32_t kSectors[] = {225, 150, 188};  // 3, 2 and 2.5 seconds

class VerifiedRipTest : public WindowFixture {
 protected:
  // The disc: three audio tracks, then what a derived fixture adds.
  virtual std::vector<std::string> MoreOfTheDisc() const { return {}; }

  void SetUp() override {
    WindowFixture::SetUp();
    const bool enhanced = !MoreOfTheDisc().empty();
    const std::string id = InsertDisc(enhanced ? "3,2,2.5,2" : "3,2,2.5", MoreOfTheDisc());
    const std::string disc_id = id.substr(0, id.find(' '));
    disc_id_ = disc_id;
    PutXmcd("classical", disc_id,
            XmcdEntry(disc_id, "Vivaldi / Les Quatre Saisons",
                      enhanced ? std::vector<std::string>{"a", "b", "c", "data"}
                               : std::vector<std::string>{"a", "b", "c"}));
    StartServer("album Les Quatre Saisons\n");
    disc_ = *platform::IdentifiantAccurateRip(FirstImageDrive());
    // The v2 checksum of each track, by whipper, from the BIN's bytes.
    const std::string bin = ReadFile(images_.path() / "disc.bin");
    size_t at = 0;
    for (int n = 1; n <= 3; ++n) {
      const size_t bytes = size_t{kSectors[n - 1]} * 2352;
      const auto wav = images_.path() / ("t" + std::to_string(n) + ".wav");
      WriteFile(wav, CdWavHeader(static_cast<uint32_t>(bytes)) + bin.substr(at, bytes));
      at += bytes;
      const ProcessResult r = RunProcess({"accuraterip-checksum", "--accuraterip-v2", wav.string(),
                                          std::to_string(n), "3"});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      crc_.push_back(static_cast<uint32_t>(std::stoul(r.out, nullptr, 16)));
    }
  }

  // Serves `entry` as this disc's database entry and points the program at the server.
  void ServeEntry(const std::string& entry) {
    const std::string url = accuraterip::AdresseEntree("", disc_);
    const auto file = database_.path() / url.substr(std::string("/accuraterip/").size());
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, entry);
    server_ = std::make_unique<RefServer>(
        RefServerOptions{.xmcd_dir = xmcd_.path(), .accuraterip_dir = database_.path(),
                         .seed = "album Les Quatre Saisons\n"});
    WriteConfig();
  }

  std::string Block(const std::vector<std::pair<uint8_t, uint32_t>>& tracks) const {
    return EntryBytes({PressingOf(disc_, tracks)});
  }

  // Rips, then lets the answer of the database come back to the window.
  void RipAndWaitForTheVerdicts() {
    Click("btn_scanner_cd");
    Click("btn_rip_cd");
    ASSERT_TRUE(Until(
        [&] {
          ProcessEvents();
          return Find<QStatusBar>("StatusBar1")->currentMessage().startsWith(
              QStringLiteral("AccurateRip : "));
        },
        std::chrono::seconds(30)))
        << "the AccurateRip summary in the status bar";
  }

  QString Verdict(int row) const {
    const QTableWidgetItem* item = Find<QTableWidget>("JvStringGrid2")->item(row - 1, 2);
    return item != nullptr ? item->text() : QString();
  }

  TempDir database_;
  std::string disc_id_;  // the CDDB disc id
  platform::AccurateRipDiscId disc_;
  std::vector<uint32_t> crc_;
};

TEST_F(VerifiedRipTest, VerdictsInTheGridTheLogTheStatusBarAndTheReport) {
  ServeEntry(Block({{3, 1}, {3, 2}, {3, 3}}) +
             Block({{8, crc_[0]}, {8, crc_[1] ^ 1}, {8, crc_[2]}}));
  OpenWindow();
  RipAndWaitForTheVerdicts();
  EXPECT_EQ(Verdict(1), QStringLiteral("exacte (confiance 8) v2"));
  EXPECT_EQ(Verdict(2), QStringLiteral("différente"));
  EXPECT_EQ(Verdict(3), QStringLiteral("exacte (confiance 8) v2"));
  // Each verdict says in its tooltip what it means.
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  EXPECT_EQ(grid->item(0, 2)->toolTip(),
            QStringLiteral("Identique à 8 autre(s) rip(s) de ce disque dans la base AccurateRip "
                           "(somme de contrôle v2) : la piste est lue sans erreur."));
  EXPECT_TRUE(grid->item(1, 2)->toolTip().startsWith(
      QStringLiteral("La base AccurateRip connaît ce disque mais aucun de ses rips")));
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(),
            QStringLiteral("AccurateRip : 2 piste(s) exacte(s) sur 3"));
  EXPECT_TRUE(Logged(u"AccurateRip : piste 2 : différente"));
  const std::string report = ReadFile(Temp() / "rapport_rip.txt");
  const auto size1 = std::filesystem::file_size(TrackFile(1));
  EXPECT_NE(report.find("Piste 1 : " + TrackFile(1).string() + " (" + std::to_string(size1) +
                        " octets) - AccurateRip v1 "),
            std::string::npos)
      << report;
  char v2[9];
  std::snprintf(v2, sizeof v2, "%08x", crc_[0]);
  EXPECT_NE(report.find(std::string(" v2 ") + v2 + " - exacte (confiance 8) v2\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("Piste 2 : "), std::string::npos);
  EXPECT_NE(report.find(" - différente\n"), std::string::npos);
}

// The record of a rip from a disc image: every field a careful ripper keeps, a dated
// copy in rapports/ beside config.ini that the next rip leaves alone, and after a send
// what became of each track; the log goes to a dated file of the same folder.
TEST_F(VerifiedRipTest, TheRipRecordHoldsEveryFieldAndIsKeptWithTheSendsOutcome) {
  ServeEntry(Block({{8, crc_[0]}, {8, crc_[1]}, {8, crc_[2]}}));
  OpenWindow();
  RipAndWaitForTheVerdicts();
  const std::string report = ReadFile(Temp() / "rapport_rip.txt");
  const auto reports = home_.path() / "rapports";
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(reports)) {
    if (entry.path().filename().string().rfind("rapport_rip_", 0) == 0)
      copies.push_back(entry.path());
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFile(copies[0]), report);
  const std::string& cddb = disc_id_;
  std::vector<std::string> expected = {
      "Date : 20",
      "Programme : Quavermill Ripper " + window_->State().num_version_actuel + "\n",
      "Lecteur : Image disc.cue (",
      "Décalage de lecture : non appliqué (image de disque)\n",
      "Album : Vivaldi / Les Quatre Saisons\n",
      "Identification : CDDB, " + server_->BaseUrl() + "\n",
      "Identifiants : CDDB " + cddb + " - MusicBrainz " + MusicBrainzDiscId() + " - AccurateRip ",
      "Table des matières : 3 piste(s)\n",
      "  Piste 2 : secteurs 225 à 374 (00:02.00), audio\n",
      "  Requête CDDB : " + cddb + " 3 150 375 525 ",
      "Encodeur : lame --alt-preset 320 -r - \"{o}\"\n"};
  for (int n = 1; n <= 3; ++n) {
    const ProcessResult r =
        RunProcess({"/usr/bin/python3", "-c",
                    "import sys, wave, zlib\nw = wave.open(sys.argv[1])\n"
                    "print('%08x' % zlib.crc32(w.readframes(w.getnframes())))",
                    (images_.path() / ("t" + std::to_string(n) + ".wav")).string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expected.push_back("  Durée " +
                       std::string(n == 1   ? "00:03.00"
                                   : n == 2 ? "00:02.00"
                                            : "00:02.38") +
                       " - CRC32 " + r.out.substr(0, 8) + " - crête ");
  }
  expected.push_back("exacte (confiance 8) v2\n  Durée");
  expected.push_back("  Deuxième lecture : aucune\n");
  for (const std::string& line : expected)
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_EQ(report.find("Envoi : "), std::string::npos);

  Click("Btn_envoi_piste");
  const std::string sent = ReadFile(Temp() / "rapport_rip.txt");
  EXPECT_EQ(ReadFile(copies[0]), sent);
  EXPECT_NE(sent.find("Album du catalogue : Les Quatre Saisons\n"), std::string::npos) << sent;
  size_t stored = 0;
  for (size_t at = sent.find("  Envoi : envoyée\n"); at != std::string::npos;
       at = sent.find("  Envoi : envoyée\n", at + 1)) {
    ++stored;
  }
  EXPECT_EQ(stored, 3u) << sent;

  // The log of the day, as the window showed it.
  std::string journal;
  for (const auto& entry : std::filesystem::directory_iterator(reports)) {
    if (entry.path().filename().string().rfind("journal_", 0) == 0)
      journal += ReadFile(entry.path());
  }
  EXPECT_NE(journal.find(" - Début scan CD\n"), std::string::npos);
  EXPECT_NE(journal.find(" - Envoi de toutes les pistes MP3 terminé.\n"), std::string::npos);

  // The next scan empties Temp/; the dated copy stays.
  Click("btn_scanner_cd");
  EXPECT_FALSE(std::filesystem::exists(Temp() / "rapport_rip.txt"));
  EXPECT_EQ(ReadFile(copies[0]), sent);
}

TEST_F(VerifiedRipTest, AMatchThatProvesNothingIsNotVerifiableAndSaysWhy) {
  ServeEntry(Block({{0, crc_[0]}, {4, crc_[1]}, {4, crc_[2]}}));
  OpenWindow();
  RipAndWaitForTheVerdicts();
  EXPECT_EQ(Verdict(1), QStringLiteral("non vérifiable"));
  const QTableWidgetItem* item = Find<QTableWidget>("JvStringGrid2")->item(0, 2);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->toolTip().contains(QStringLiteral("confiance 0"))) << item->toolTip().toStdString();
  EXPECT_EQ(Verdict(2), QStringLiteral("exacte (confiance 4) v2"));
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(),
            QStringLiteral("AccurateRip : 2 piste(s) exacte(s) sur 3"));
}

TEST_F(VerifiedRipTest, ADiscAbsentFromTheBaseIsSaidOnceAndAHostileEntryIsRefused) {
  ServeEntry("");
  std::filesystem::remove_all(database_.path());  // no entry: 404
  OpenWindow();
  RipAndWaitForTheVerdicts();
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(),
            QStringLiteral("AccurateRip : disque absent de la base"));
  size_t said = 0;
  for (const auto& line : LogLines()) said += line == u"AccurateRip : disque absent de la base";
  EXPECT_EQ(said, 1u);
  EXPECT_EQ(Verdict(1), QStringLiteral("absente de la base"));
  // Each track's verdict is logged as for a disc found in the base.
  for (const std::u16string track : {u"1", u"2", u"3"}) {
    EXPECT_TRUE(Logged(u"AccurateRip : piste " + track + u" : absente de la base"))
        << "track " << window::ToQString(track).toStdString();
  }

  window_.reset();
  ServeEntry(Block({{3, crc_[0]}, {3, crc_[1]}, {3, crc_[2]}}).substr(0, 30));  // cut short
  OpenWindow();
  // The first run's rip, never sent, comes back; its scan asks before giving it up.
  dialogs_.confirm_answer = true;
  RipAndWaitForTheVerdicts();
  EXPECT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(),
            QStringLiteral("AccurateRip : réponse de la base illisible, rip non vérifié"));
}

TEST_F(VerifiedRipTest, ABaseThatNeverAnswersHoldsNothingBack) {
  // A listening socket that never answers stands for the database.
  const SilentSocket silent;
  WriteConfig("", silent.url());
  OpenWindow();
  Click("btn_scanner_cd");
  Click("btn_rip_cd");
  ASSERT_TRUE(Enabled("Btn_envoi_piste"));
  Click("Btn_envoi_piste");  // the send runs while the database keeps silent
  EXPECT_EQ(StoredAlbums(*server_)[0].pistes.size(), 3u);
  // The three rows are there, ripped, none with a verdict.
  ASSERT_EQ(Find<QTableWidget>("JvStringGrid2")->rowCount(), 3);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(Verdict(row), QStringLiteral("ripée")) << row;
  Click("btn_scanner_cd");  // and a new disc can start; the window's end cancels the wait
  window_.reset();
}

// An enhanced CD: three audio tracks, then a data track. Only the audio is ripped,
// listed, verified and sent; the data track is named once in the log.
class EnhancedCdRipTest : public VerifiedRipTest {
 protected:
  std::vector<std::string> MoreOfTheDisc() const override { return {"--data", "4"}; }
};

TEST_F(EnhancedCdRipTest, OnlyTheAudioIsRippedVerifiedAndSentWithoutABox) {
  EXPECT_EQ(disc_.audio_tracks, 3u);
  ServeEntry(Block({{5, crc_[0]}, {5, crc_[1]}, {5, crc_[2]}}));
  OpenWindow();
  RipAndWaitForTheVerdicts();
  EXPECT_EQ(Find<QTableWidget>("JvStringGrid2")->rowCount(), 3);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(Verdict(row), QStringLiteral("exacte (confiance 5) v2"));
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(),
            QStringLiteral("AccurateRip : 3 piste(s) exacte(s) sur 3"));
  size_t said = 0;
  for (const auto& line : LogLines()) said += line.find(u"Piste 4 : piste de données") != std::u16string::npos;
  EXPECT_EQ(said, 1u);
  EXPECT_FALSE(std::filesystem::exists(TrackFile(4)));
  Click("Btn_envoi_piste");
  EXPECT_TRUE(dialogs_.messages.empty()) << window::ToQString(dialogs_.messages.front()).toStdString();
  ASSERT_EQ(StoredAlbums(*server_).size(), 1u);
  EXPECT_EQ(StoredAlbums(*server_)[0].pistes.size(), 3u);
}

}  // namespace
}  // namespace qm::test
