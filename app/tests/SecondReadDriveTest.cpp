// The second read on a physical drive: the drive seam presents a disc image as a drive
// read through libcdio-paranoia. Each track is ripped as the rip reads it (the audio
// layer's stream), the verification is prepared from that first read and asks a
// database that cannot be reached, so no pressing confirms any track: every track is
// then read again from the drive and compared with the first read.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "app/workflow/RipVerification.h"
#include "common/TextCodec.h"
#include "platform/ReadDamage.h"
#include "platform/audio.h"
#include "tests/support/SeamDisc.h"
#include "tests/support/TestSupport.h"

namespace qm::workflow {

// For the failure messages.
void PrintTo(DeuxiemeLecture lecture, std::ostream* out) {
  constexpr const char* kNames[] = {"aucune", "identique", "différente", "impossible"};
  *out << kNames[static_cast<int>(lecture)];
}

namespace {

using test::TempDir;

// A loopback port where nothing listens: the database answers nothing at once.
constexpr char kNoDatabase[] = "http://127.0.0.1:1/accuraterip/";

class SecondReadDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    seam_ = std::make_unique<test::SeamDisc>(discs_.path(), std::vector<std::string>{"--sectors", "300,200,250"});
  }
  void TearDown() override {
    seam_.reset();
    BASS_Free();
  }

  // Reads every track as the rip does, and what the verification then asks, with
  // `config` as config.ini.
  VerificationDemandee Rip(const std::string& config) {
    test::WriteFile(home_.path() / "config.ini", "[Param]\nserveur_accuraterip=" + std::string(kNoDatabase) + "\n" + config);
    RipperState state;
    state.dossier_config = home_.path();
    for (DWORD t = 0; t < 3; ++t) {
      const HSTREAM stream = BASS_CD_StreamCreate(seam_->drive(), t, BASS_STREAM_DECODE);
      EXPECT_NE(stream, 0u) << "track " << t;
      std::string block(10240, '\0');
      while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
        if (BASS_ChannelGetData(stream, block.data(), 10240) == DWORD(-1)) break;
      }
      BASS_StreamFree(stream);
      state.album_en_cours.liste_fichier_pistes.push_back(u"Track.mp3");
    }
    const auto demande = PreparerVerification(state, static_cast<int>(seam_->drive()));
    EXPECT_TRUE(demande.has_value());
    return demande.value_or(VerificationDemandee{});
  }

  TempDir discs_;
  TempDir home_;
  std::unique_ptr<test::SeamDisc> seam_;
};

TEST_F(SecondReadDriveTest, TracksNoPressingConfirmsAreReadAgainFromTheDriveAndCompared) {
  using enum DeuxiemeLecture;
  struct Case {
    const char* what;
    std::string rules;   // the drive's sectors, as the seam serves them
    std::string config;  // [Param] lines besides the database
    std::vector<DeuxiemeLecture> expected;
    int retries = 20;  // essais_lecture, its default unless said
  };
  // Logical sectors: track 1 holds 0-299, track 2 300-499, track 3 500-749.
  const std::vector<Case> cases = {
      {"a clean disc reads the same twice", "", "", {kIdentique, kIdentique, kIdentique}},
      {"sectors the drive cannot lock on, in track 2", "unstable:380-383", "",
       {kIdentique, kDifferente, kIdentique}},
      {"sectors that read after a few failures", "fail2:600-601", "", {kIdentique, kIdentique, kIdentique}},
      {"double_lecture=0", "unstable:380-383", "double_lecture=0\n", {}},
      // With few retries a passage that never reads the same twice must still end.
      {"essais_lecture=3 and sectors the drive cannot lock on", "unstable:380-383", "",
       {kIdentique, kDifferente, kIdentique}, 3},
  };
  const catalogue::CancelSignal cancel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SetReadRetries(c.retries);
    seam_->SetRules(c.rules);
    const VerificationDemandee demande = Rip(c.config);
    EXPECT_TRUE(demande.lecteur_physique);
    EXPECT_EQ(demande.double_lecture, !c.expected.empty());
    const ReponseBase reponse = InterrogerBase(demande, cancel);
    EXPECT_EQ(reponse.etat, EtatBase::kInjoignable);
    EXPECT_EQ(reponse.deuxieme_lecture, c.expected);
  }
}

// The record of a rip from a physical drive: the drive as it names itself, the read
// offset the rip used, the disc's table and identifiers, and per track its length, CRC32
// and peak level as the first read gave them.
TEST_F(SecondReadDriveTest, TheRipRecordNamesTheDriveItsOffsetAndEachTracksRead) {
  platform::SetReadRetries(20);
  seam_->SetRules("");
  const VerificationDemandee demande = Rip("decalage_lecture=6\n");
  const std::string report = TexteRapport(demande.rapport);
  // Each identification is read alone: the audio layer keeps one text per thread.
  const std::string cddb = BASS_CD_GetID(seam_->drive(), BASS_CDID_CDDB);
  const std::string musicbrainz = BASS_CD_GetID(seam_->drive(), BASS_CDID_MUSICBRAINZ);
  for (const std::string& line :
       {std::string("Lecteur : QMSEAM Drive 0"),
        std::string("Décalage de lecture : +6 échantillon(s)\n"),
        std::string("Table des matières : 3 piste(s)\n"),
        std::string("  Piste 2 : secteurs 300 à 499 (00:02.50), audio\n"),
        "Identifiants : CDDB " + cddb.substr(0, 8) + " - MusicBrainz " + musicbrainz +
            " - AccurateRip ",
        std::string("Encodeur : lame --alt-preset 320 -r - \"{o}\"\n")}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  ASSERT_EQ(demande.rapport.pistes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto& sums = demande.sommes[i];
    ASSERT_TRUE(sums.has_value());
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", sums->crc32);
    EXPECT_NE(report.find("CRC32 " + std::string(crc) + " - crête " +
                          text::EncodeUtf8(NiveauCrete(sums->peak))),
              std::string::npos)
        << report;
    EXPECT_GT(sums->peak, 0u);  // the seam's noise is not silence
  }
}

}  // namespace
}  // namespace qm::workflow
