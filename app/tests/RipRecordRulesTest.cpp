// The rip's record and the log's daily file, without the window: the peak level as a
// share of full scale, the record's per-track lines with what the sends made of each
// track, its dated copy, and the log file's bound and its unwritable folder.
#include <gtest/gtest.h>

#include "app/workflow/DailyLogFile.h"
#include "app/workflow/RipReport.h"
#include "tests/support/TestSupport.h"

namespace qm::workflow {
namespace {

using test::TempDir;

struct LogLines : catalogue::Journal {
  // Each message the report writer logs is kept in order, so a test can check both what was said
  // and how many times.
  void ajouter_log(const std::u16string& message) override { lines.push_back(message); }
  std::vector<std::u16string> lines;
};

TEST(RipRecordRules, ThePeakLevelIsAShareOfFullScale) {
  // Full scale is 32768: 16384 gives 50,0 %, 32342 / 32768 = 0,98700 gives 98,7 %, 32767 rounds up
  // to 100,0 % at one decimal, and 70000 is held at 100,0 %.
  const std::vector<std::pair<uint32_t, std::u16string>> cases = {
      {0, u"0,0 %"},      {32768, u"100,0 %"}, {32767, u"100,0 %"},
      {16384, u"50,0 %"}, {32342, u"98,7 %"},  {70000, u"100,0 %"}};
  for (const auto& [peak, text] : cases) EXPECT_EQ(NiveauCrete(peak), text) << peak;
}

TEST(RipRecordRules, EachTrackSaysWhatTheSendsMadeOfItAndTheDatedCopyMatches) {
  TempDir temp, config;
  RapportRip rapport;
  rapport.date = "2026-12-13 10:42:05";
  rapport.version = "4.0.0.5";
  rapport.lecteur = "QMSEAM Drive 0";
  rapport.lecteur_physique = true;
  rapport.decalage_lecture = -12;
  // Track 3 starts at sector 375 and runs 300 sectors, so it ends at 375 + 300 - 1 = 674; at 75
  // sectors a second that is 00:04.00, and false makes it "données".
  rapport.table = {{1, 0, 225, true}, {2, 225, 150, true}, {3, 375, 300, false}};
  rapport.cddb = "1a2b3c03 3 150 375 525 12";
  platform::TrackChecksums sums;
  sums.v1 = 0x11;
  sums.v2 = 0x22;
  sums.crc32 = 0xdeadbeef;
  // Half of full scale, which the record prints as "crête 50,0 %".
  sums.peak = 16384;
  // Track 1 has its sums and 225 sectors (00:03.00); track 2 has none, so its AccurateRip and
  // CRC32 read "non calculé", and its note line is copied as given.
  rapport.pistes = {{1,
                     u"/t/Track1.mp3",
                     225,
                     sums,
                     u"exacte (confiance 2) v1",
                     DeuxiemeLecture::kAucune,
                     {},
                     {}},
                    {2,
                     u"/t/Track2.mp3",
                     150,
                     std::nullopt,
                     u"différente",
                     DeuxiemeLecture::kDifferente,
                     {u"Piste 2 : 3 secteurs lus seulement après de nouveaux essais"},
                     {}}};
  EnvoiDuRip envoi;
  envoi.Commencer(2, {});
  // The target's album name becomes the record's "Album du catalogue" line.
  envoi.Cibler({catalogue::AlbumQM{u"7", u"Saisons", 0}, 0});
  envoi.Noter(1, EtatPiste::kEnvoyee);
  // Each track's send state becomes its "Envoi" line, the failure followed by its reason.
  envoi.Noter(2, EtatPiste::kEchec, u"refusée par le serveur");
  LogLines log;
  // Neither /t file exists, so each track's path is followed by "(absent)".
  EcrireRapportRip(rapport, envoi, temp.path(), config.path(), log);
  // A successful write logs nothing.
  EXPECT_TRUE(log.lines.empty());
  const std::string text = test::ReadFile(temp.path() / "rapport_rip.txt");
  // The dated copy's name turns the date's space into an underscore and its colons into hyphens,
  // and it must hold the same text.
  EXPECT_EQ(test::ReadFile(config.path() / "rapports" / "rapport_rip_2026-12-13_10-42-05.txt"),
            text);
  for (const char* part :
       {"Date : 2026-12-13 10:42:05\n", "Programme : Quavermill Ripper 4.0.0.5\n",
        "Lecteur : QMSEAM Drive 0\n", "Décalage de lecture : -12 échantillon(s)\n",
        "Album du catalogue : Saisons\n", "  Piste 3 : secteurs 375 à 674 (00:04.00), données\n",
        "Piste 1 : /t/Track1.mp3 (absent) - AccurateRip v1 00000011 v2 00000022 - exacte "
        "(confiance 2) v1\n"
        "  Durée 00:03.00 - CRC32 deadbeef - crête 50,0 %\n  Deuxième lecture : aucune\n  Envoi : "
        "envoyée\n",
        "Piste 2 : /t/Track2.mp3 (absent) - AccurateRip non calculé - différente\n  Durée 00:02.00 "
        "- CRC32 "
        "non calculé\n  Deuxième lecture : lectures différentes\n  Piste 2 : 3 secteurs lus "
        "seulement après de "
        "nouveaux essais\n  Envoi : échec : refusée par le serveur\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

TEST(RipRecordRules, AnUnwritableReportsFolderIsSaidAndNothingStops) {
  TempDir temp, config;
  // A plain file where the reports folder should be makes the dated copy impossible to write.
  test::WriteFile(config.path() / "rapports", "not a folder");
  RapportRip rapport;
  rapport.date = "2026-12-13 10:42:05";
  LogLines log;
  EcrireRapportRip(rapport, EnvoiDuRip(), temp.path(), config.path(), log);
  // The copy in the temporary folder is still written.
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "rapport_rip.txt"));
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind with a start of 0 only matches at position 0, so this checks the message's beginning.
  EXPECT_EQ(log.lines[0].rfind(u"Le rapport du rip n'a pas pu être écrit : ", 0), 0u);

  JournalDuJour journal(config.path() / "rapports");
  const auto failure = journal.Ajouter("2026-12-13", "ligne");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->rfind(u"Le journal n'a pas pu être enregistré dans ", 0), 0u);
  // The same blocked folder fails again, but the failure is reported only the first time.
  EXPECT_FALSE(journal.Ajouter("2026-12-13", "ligne").has_value());  // said once
}

TEST(RipRecordRules, TheDailyLogStopsAtItsSizeAndSaysSo) {
  TempDir folder;
  // With a 40-byte bound, five lines of "ligne N\n" fill it exactly at 5 × 8 = 40 bytes; the sixth
  // writes the truncation note and the rest are dropped, with no failure returned.
  JournalDuJour journal(folder.path(), 40);
  for (int i = 0; i < 10; ++i)
    EXPECT_FALSE(journal.Ajouter("2026-12-13", "ligne " + std::to_string(i)));
  // A new day has its own file and its own byte count.
  EXPECT_FALSE(journal.Ajouter("2026-12-14", "demain"));
  EXPECT_EQ(
      test::ReadFile(journal.Fichier("2026-12-13")),
      "ligne 0\nligne 1\nligne 2\nligne 3\nligne 4\n… journal tronqué : taille maximale atteinte "
      "pour la journée\n");
  EXPECT_EQ(test::ReadFile(journal.Fichier("2026-12-14")), "demain\n");
}

}  // namespace
}  // namespace qm::workflow
