// Verification at other offsets and the drive's read offset learnt, on disc images read
// with a simulated drive offset (the audio layer's image read offset), against database
// entries whose checksums were computed here at the reference offset and at pressing
// offsets: v1 and v2 by whipper's accuraterip-checksum on the image's own bytes, the
// offset-finding checksum by its definition. The entries are served by the reference
// server and asked for as after a rip.
#include <gtest/gtest.h>

#include <fstream>

#include "app/accuraterip/AccurateRipEntry.h"
#include "app/tests/support/ScriptedDialogs.h"
#include "app/workflow/DriveOffsetLearning.h"
#include "app/workflow/RipVerification.h"
#include "common/IniFile.h"
#include "platform/AccurateRip.h"
#include "platform/audio.h"
#include "tests/support/AccurateRipReference.h"
#include "tests/support/DiscImage.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace qm::workflow {
namespace {

using test::TempDir;

// A drive of read offset +667 set to 0 in config.ini: its samples come 667 late.
constexpr int32_t kDriveOffset = 667;

class Log : public catalogue::Journal {
 public:
  void ajouter_log(const std::u16string& message) override { lines.push_back(message); }
  std::vector<std::u16string> lines;
};

std::string Le32(uint32_t v) {
  std::string b;
  for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  return b;
}

// One pressing of an entry: its audio `shift` samples further on than the reference
// (silence beyond the disc), its checksums v1 or v2, its confidence.
struct Pressing {
  int32_t shift;
  const char* version;
  uint8_t confidence;
};

class DriveOffsetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)); }
  void TearDown() override {
    platform::SetReadOffset(0);
    BASS_Free();
  }

  // Inserts a disc of `sectors`, reads every track as the drive would, serves an entry
  // of `pressings` and asks for it: the verdicts and the drive offsets the disc gives.
  std::pair<std::vector<std::u16string>, std::set<int32_t>> Verify(const std::vector<int64_t>& sectors,
                                                                    const std::vector<Pressing>& pressings) {
    std::string lengths;
    for (const int64_t s : sectors) lengths += (lengths.empty() ? "" : ",") + std::to_string(s);
    const TempDir images;
    test::InsertedDisc disc(images.path(), {"--sectors", lengths});
    platform::SetReadOffset(-kDriveOffset, /*images_too=*/true);
    auto demande = Rip(disc, sectors.size());
    ServeEntry(images.path(), demande->disc, sectors, pressings);
    demande->adresse = accuraterip::AdresseEntree(server_->BaseUrl(), demande->disc);
    const catalogue::CancelSignal cancel;
    const ReponseBase reponse = InterrogerBase(*demande, cancel);
    EXPECT_EQ(reponse.etat, EtatBase::kTrouvee);
    std::vector<std::u16string> verdicts;
    std::vector<std::set<int32_t>> per_track;
    for (size_t i = 0; i < demande->sommes.size(); ++i) {
      verdicts.push_back(accuraterip::VerdictPiste(i, demande->sommes[i], demande->disc, reponse.pressages,
                                                   reponse.v2_decales[i]).Texte());
      per_track.push_back(accuraterip::DecalagesConcordants(i, *demande->sommes[i], demande->disc,
                                                            *reponse.pressages, reponse.v2_decales[i]));
    }
    return {verdicts, DecalagesDuDisque(per_track, 0)};
  }

  // Reads every track as the rip does, and what the verification then asks.
  std::optional<VerificationDemandee> Rip(const test::InsertedDisc& disc, size_t tracks) {
    RipperState state;
    state.dossier_config = home_.path();
    for (uint32_t t = 0; t < tracks; ++t) {
      const HSTREAM stream = BASS_CD_StreamCreate(disc.drive(), t, BASS_STREAM_DECODE);
      std::string block(10240, '\0');
      while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
        if (BASS_ChannelGetData(stream, block.data(), 10240) == DWORD(-1)) break;
      }
      BASS_StreamFree(stream);
      state.album_en_cours.liste_fichier_pistes.push_back(u"Track.mp3");
    }
    auto demande = PreparerVerification(state, static_cast<int>(disc.drive()));
    EXPECT_TRUE(demande.has_value());
    return demande;
  }

  void ServeEntry(const std::filesystem::path& images, const platform::AccurateRipDiscId& id,
                  const std::vector<int64_t>& sectors, const std::vector<Pressing>& pressings) {
    const std::string bin = test::ReadFile(images / "disc.bin");
    std::string entry;
    for (const Pressing& p : pressings) {
      entry += static_cast<char>(sectors.size()) + Le32(id.id1) + Le32(id.id2) + Le32(id.cddb);
      int64_t start = 0;
      for (size_t t = 0; t < sectors.size(); ++t) {
        const int64_t first = start * test::kSectorBytes + int64_t{p.shift} * 4;
        const int64_t length = sectors[t] * test::kSectorBytes;
        std::string audio;
        for (int64_t at = first; at < first + length; ++at) {
          audio += at >= 0 && at < static_cast<int64_t>(bin.size()) ? bin[static_cast<size_t>(at)] : '\0';
        }
        const uint32_t crc = test::WhipperChecksumOfBytes(images, audio, static_cast<int>(t + 1), static_cast<int>(sectors.size()),
                                     p.version);
        entry += static_cast<char>(p.confidence) + Le32(crc) + Le32(test::Frame450(audio));
        start += sectors[t];
      }
    }
    const std::string path = accuraterip::AdresseEntree("", id);
    const auto file = database_.path() / path.substr(std::string("/accuraterip/").size());
    std::filesystem::create_directories(file.parent_path());
    if (!pressings.empty()) test::WriteFile(file, entry);
    if (!server_) server_ = std::make_unique<test::RefServer>(test::RefServerOptions{.accuraterip_dir = database_.path()});
  }

  TempDir home_;
  TempDir database_;
  std::unique_ptr<test::RefServer> server_;
};

TEST_F(DriveOffsetTest, PressingsFoundAtOtherOffsetsAndTheDrivesOffsetLearntFromTwoDiscs) {
  // The reference pressing holds v2 checksums only: the offset-finding checksum points at
  // +667 and the track read again there gives its v2. A second pressing, 120 samples
  // further on, holds v1 ones, found in the read's own pass.
  const auto [verdicts1, offsets1] = Verify({470, 455, 480}, {{0, "--accuraterip-v2", 10}, {120, "--accuraterip-v1", 3}});
  for (const auto& verdict : verdicts1) EXPECT_EQ(verdict, u"exacte (confiance 10, pressage décalé de +667) v2");
  EXPECT_EQ(offsets1, (std::set<int32_t>{667, 787}));

  const std::filesystem::path config = home_.path() / "config.ini";
  test::WriteFile(config, "[Param]\nadresse_serveur_qm=http://127.0.0.1:1\n");
  const ModeleLecteur drive{"PLEXTOR", "DVDR PX-716A"};
  test::ScriptedDialogs dialogs;
  dialogs.confirm_answer = true;
  Log log;
  ApprendreDecalage(log, dialogs, config, drive, "disc-1", offsets1, 0);
  EXPECT_TRUE(dialogs.questions.empty()) << "one disc is not enough";
  ApprendreDecalage(log, dialogs, config, {"PLEXTOR", "other model"}, "disc-2", offsets1, 0);
  ApprendreDecalage(log, dialogs, config, drive, "disc-1", offsets1, 0);
  EXPECT_TRUE(dialogs.questions.empty()) << "another drive's disc, the same disc again";

  // Another disc, whose other pressing lies 588 samples earlier: the discs share +667 alone.
  const auto [verdicts2, offsets2] = Verify({500, 460}, {{-588, "--accuraterip-v1", 4}, {0, "--accuraterip-v1", 2}});
  EXPECT_EQ(verdicts2[0], u"exacte (confiance 4, pressage décalé de +79) v1");
  EXPECT_EQ(offsets2, (std::set<int32_t>{79, 667}));
  ApprendreDecalage(log, dialogs, config, drive, "disc-2", offsets2, 0);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].rfind(u"Le décalage de lecture de ce lecteur semble être +667 ", 0), 0u);
  EXPECT_EQ(IniFile::Load(config).ReadInteger("Param", "decalage_lecture", 0), 667);
  EXPECT_EQ(IniFile::Load(config).ReadString("Param", "adresse_serveur_qm", ""), "http://127.0.0.1:1");
  ApprendreDecalage(log, dialogs, config, drive, "disc-3", offsets2, 0);
  EXPECT_EQ(dialogs.questions.size(), 1u) << "proposed once";
}

// The second read, on a disc image forced through it (images are never read twice in
// the program): the tracks no pressing confirms are read again and compared by CRC32,
// a sector that fails on the second read makes its track's reads differ.
TEST_F(DriveOffsetTest, TracksNoPressingConfirmsAreReadASecondTime) {
  const TempDir images;
  test::InsertedDisc disc(images.path(), {"--sectors", "300,200,250"});
  auto demande = Rip(disc, 3);
  ASSERT_TRUE(demande.has_value());
  EXPECT_FALSE(demande->double_lecture) << "an image";
  demande->double_lecture = true;
  ServeEntry(images.path(), demande->disc, {300, 200, 250}, {});  // the disc is absent
  demande->adresse = accuraterip::AdresseEntree(server_->BaseUrl(), demande->disc);
  const catalogue::CancelSignal cancel;
  {
    test::ScopedEnvironment unreadable;
    unreadable.Set("QM_CD_UNREADABLE", disc.cue().string() + "=600");
    const ReponseBase absent = InterrogerBase(*demande, cancel);
    EXPECT_EQ(absent.etat, EtatBase::kAbsente);
    EXPECT_EQ(absent.deuxieme_lecture, (std::vector<DeuxiemeLecture>{DeuxiemeLecture::kIdentique,
                                                                      DeuxiemeLecture::kIdentique,
                                                                      DeuxiemeLecture::kDifferente}));
  }
  ServeEntry(images.path(), demande->disc, {300, 200, 250}, {{0, "--accuraterip-v2", 3}});
  const ReponseBase confirmed = InterrogerBase(*demande, cancel);
  EXPECT_EQ(confirmed.deuxieme_lecture, std::vector<DeuxiemeLecture>(3, DeuxiemeLecture::kAucune));
  EXPECT_EQ(TexteDeuxiemeLecture(DeuxiemeLecture::kIdentique), u"identique à la 2e lecture");
  EXPECT_EQ(TexteDeuxiemeLecture(DeuxiemeLecture::kDifferente), u"lectures différentes");
}

TEST(DriveOffsetLearning, AProposalNeedsTwoDiscsAValueOtherThanTheSetOneAndAYes) {
  const TempDir home;
  const std::filesystem::path config = home.path() / "config.ini";
  const ModeleLecteur drive{"HL-DT-ST", "DVDRAM GH24NSD1"};
  struct Case {
    const char* what;
    int32_t set;  // decalage_lecture
    bool yes;
    size_t questions;
    int32_t written;
  };
  const std::vector<Case> cases = {
      {"the set offset is the shared one", 6, true, 0, 6},
      {"refused", 0, false, 1, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(home.path() / kLearntOffsetsFileName);
    test::WriteFile(config, "[Param]\ndecalage_lecture=" + std::to_string(c.set) + "\n");
    test::ScriptedDialogs dialogs;
    dialogs.confirm_answer = c.yes;
    Log log;
    ApprendreDecalage(log, dialogs, config, drive, "a", {6, 30}, c.set);
    ApprendreDecalage(log, dialogs, config, drive, "b", {6, -12}, c.set);
    EXPECT_EQ(dialogs.questions.size(), c.questions) << c.what;
    EXPECT_EQ(IniFile::Load(config).ReadInteger("Param", "decalage_lecture", 99), c.written) << c.what;
  }
  // What a disc says is kept per drive in the file, and a hostile file reads as what it can.
  test::WriteFile(home.path() / kLearntOffsetsFileName,
                  "disque\tHL-DT-ST\tDVDRAM GH24NSD1\ta\t6,x,99999999,-12\ngarbage\n\t\t\n"
                  "disque\tHL-DT-ST\tDVDRAM GH24NSD1\tb\t-12\npropose\tA\tB\tnot-a-number\n");
  const DecalagesAppris learnt = DecalagesAppris::Charger(home.path() / kLearntOffsetsFileName);
  EXPECT_EQ(learnt.Proposition(drive, 0), -12);
  EXPECT_EQ(learnt.Proposition({"other", "drive"}, 0), std::nullopt);
}

TEST(DriveOffsetLearning, TheDiscsOffsetsAreThoseMostOfItsTracksShare) {
  EXPECT_EQ(DecalagesDuDisque({{0, 12}, {12}, {12, 30}, {}}, 100), (std::set<int32_t>{112}));
  EXPECT_EQ(DecalagesDuDisque({{0}, {12}}, 0), (std::set<int32_t>{}));
  EXPECT_EQ(DecalagesDuDisque({}, 0), (std::set<int32_t>{}));
}

}  // namespace
}  // namespace qm::workflow
