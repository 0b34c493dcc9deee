// A ripped track's file against its track: MP3 files made by the real `lame` from a
// known number of samples, whole, cut short, empty, behind a tag or not MP3 at all;
// and the rip's record as kept in the temporary folder, read back whole or refused.
#include <gtest/gtest.h>

#include <cmath>

#include "app/workflow/Mp3Length.h"
#include "app/workflow/RipSpace.h"
#include "app/workflow/SendRecordFile.h"
#include "app/workflow/TrackFileCheck.h"
#include "tests/support/TestSupport.h"

namespace qm::workflow {
namespace {

// `samples` stereo 16-bit samples of a 440 Hz tone, encoded as the rip encodes.
std::filesystem::path Encode(const test::TempDir& dir, uint64_t samples) {
  // Two channels of two bytes each make four bytes per sample, so 44100 samples give 176400 bytes
  // of PCM, all zero until the loop fills them.
  std::string pcm(samples * 4, '\0');
  for (uint64_t i = 0; i < samples; ++i) {
    // An amplitude of 8000 stays well inside the 16-bit range, so the tone never clips; the 44100
    // in the phase is the rate the tone is computed for.
    const auto v =
        static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100));
    for (int c = 0; c < 2; ++c) {
      // Low byte first, the same value for both channels: the sample at i lands at bytes i*4 to
      // i*4+3, e.g. v = 0x0102 gives 02 01 02 01.
      pcm[i * 4 + c * 2] = static_cast<char>(v & 0xFF);
      pcm[i * 4 + c * 2 + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
  }
  // Naming the file after its sample count gives each Encode call in one folder its own file.
  const std::filesystem::path out = dir.path() / ("t" + std::to_string(samples) + ".mp3");
  const test::ProcessResult r =
      test::RunProcess({"lame", "--quiet", "--alt-preset", "320", "-r", "-", out.string()}, pcm);
  // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
  // void; a failed encode still returns the path, and the caller's checks then fail.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return out;
}

void Truncate(const std::filesystem::path& file, uint64_t bytes) {
  std::filesystem::resize_file(file, bytes);
}

TEST(RipFiles, AWholeFileHoldsItsTrackAndOnlyAFewFramesMore) {
  const test::TempDir dir;
  // One sample is less than one frame, 44100 is one second, and 44100 * 7 + 333 is not a multiple
  // of the 1152 samples of an MPEG-1 Layer III frame, so the last frame is padded.
  for (const uint64_t samples : {uint64_t{1}, uint64_t{44100}, uint64_t{44100 * 7 + 333}}) {
    const auto file = Encode(dir, samples);
    const std::optional<uint64_t> counted = EchantillonsMp3(file);
    ASSERT_TRUE(counted) << samples;
    // The encoder pads its last frame, so the count may exceed the samples given but never fall
    // below them.
    EXPECT_GE(*counted, samples);
    // The margin is under three frames of 1152 samples; counting the leading Info frame as audio
    // would add 1152 and push the small cases toward it.
    EXPECT_LT(*counted, samples + 3 * 1152) << "the Info frame is not counted as audio";
    EXPECT_EQ(ExaminerFichierPiste(file, samples), FichierPiste::kEntier) << samples;
  }
}

TEST(RipFiles, FilesCutShortEmptyMissingOrNotMp3AreNeverWhole) {
  const test::TempDir dir;
  // Five seconds, long enough that half the file and three frames both fall well inside the audio.
  const uint64_t samples = 44100 * 5;
  const auto whole = Encode(dir, samples);
  // The size of the whole file is taken once so each cut below is measured from it.
  const uint64_t size = std::filesystem::file_size(whole);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    FichierPiste expected;
  };
  const std::vector<Case> cases = {
      {"half",
       [&](const auto& f) {
         std::filesystem::copy_file(whole, f);
         Truncate(f, size / 2);
       },
       FichierPiste::kIncomplet},
      {"three frames short",
       [&](const auto& f) {
         std::filesystem::copy_file(whole, f);
         // At 320 kbit/s and 44.1 kHz a frame holds about 144 × 320000 / 44100 ≈ 1045 bytes, so
         // this drops the last three frames and their samples.
         Truncate(f, size - 3 * 1045);
       },
       FichierPiste::kIncomplet},
      {"cut inside its last frame",
       [&](const auto& f) {
         std::filesystem::copy_file(whole, f);
         // Losing 100 bytes only damages the final frame, and the check still calls the file
         // whole.
         Truncate(f, size - 100);
       },
       FichierPiste::kEntier},
      {"empty", [](const auto& f) { test::WriteFile(f, ""); }, FichierPiste::kAbsent},
      {"missing", [](const auto&) {}, FichierPiste::kAbsent},
      {"not mp3", [](const auto& f) { test::WriteFile(f, std::string(100000, 'x')); },
       FichierPiste::kIncomplet},
      {"behind an ID3v2 tag",
       [&](const auto& f) {
         // An ID3v2.3 header with no flags whose four size bytes 00 00 01 00, seven bits each,
         // make 1 × 128 = 128 bytes of tag body.
         std::string tag("ID3\x03\x00\x00\x00\x00\x01\x00", 10);  // 128 bytes of padding
         tag.resize(tag.size() + 128, '\0');
         // The tag goes in front of the unchanged MP3, so the frames are only found once the tag's
         // size is skipped.
         test::WriteFile(f, tag + test::ReadFile(whole));
       },
       FichierPiste::kEntier},
  };
  for (const Case& c : cases) {
    // Each case gets its own file named after it; "missing" creates nothing, so its path stays
    // absent.
    const auto file = dir.path() / (std::string(c.name) + ".mp3");
    c.make(file);
    EXPECT_EQ(ExaminerFichierPiste(file, samples), c.expected) << c.name;
  }
  // An expected length of 0 means unknown, and any readable file is then taken as whole.
  EXPECT_EQ(ExaminerFichierPiste(whole, 0), FichierPiste::kEntier) << "length unknown";
}

TEST(RipFiles, TheRoomARipNeedsCountsTheAudioTheCoversAndAMargin) {
  // Each unit of the first argument costs 40000 bytes, each track kMargeParPiste, and the folder
  // kMargeDossier once.
  EXPECT_EQ(PlaceNecessaire(60, 3, 0), 60 * 40000 + 3 * kMargeParPiste + kMargeDossier);
  // The third argument is added once per track: 100000 here adds 3 × 100000.
  EXPECT_EQ(PlaceNecessaire(60, 3, 100000),
            60 * 40000 + 3 * (100000 + kMargeParPiste) + kMargeDossier);
  // One byte rounds up to a whole megabyte, while 1048575 bytes, one short of a mebibyte, rounds
  // down to 0.
  EXPECT_EQ(MegaOctetsArrondisHaut(1), 1u);
  EXPECT_EQ(MegaOctetsArrondisBas(1024 * 1024 - 1), 0u);
  // 3 MiB + 1 byte needed rounds up to 4 Mo and 1 MiB + 5 bytes free rounds down to 1 Mo, which is
  // the phrase looked for below.
  const std::u16string question =
      QuestionPlaceInsuffisante("/t/Temp", 3 * 1024 * 1024 + 1, 1024 * 1024 + 5);
  EXPECT_NE(question.find(u"il faut environ 4 Mo, il reste 1 Mo libres"), std::u16string::npos);
  EXPECT_TRUE(PlaceLibre("/").has_value());
  // A folder that does not exist gives no figure rather than zero.
  EXPECT_FALSE(PlaceLibre("/no/such/folder").has_value());
}

RipSauve SampleRecord() {
  // The tab in the album name, the backslash, the Cyrillic and CJK title, the CRLF reason and the
  // empty title all have to survive escaping; disc numbers skip 3, and each of the four track
  // states appears once.
  RipSauve rip{u"Vivaldi", u"Les Quatre Saisons\tII", u"1998", u"Classical", {}, std::nullopt};
  rip.pistes.push_back({1, u"Track1.mp3", u"Le Printemps", {EtatPiste::kEnvoyee, u""}});
  rip.pistes.push_back(
      {2, u"Track2.mp3", u"L'Été \\ Верес 夏", {EtatPiste::kEchec, u"refusée\r\npar le serveur"}});
  rip.pistes.push_back({4, u"Track4.mp3", u"", {EtatPiste::kIncomplete, u""}});
  rip.pistes.push_back({5, u"Track5.mp3", u"Fin", {EtatPiste::kIllisible, u""}});
  rip.cible = CibleEnvoi{{u"QS-1", u"Les Quatre Saisons", 12}, 12};
  return rip;
}

// ASSERT on the sizes and on the target's presence stops the test before the indexing or the
// dereference below can go out of range.
void ExpectSame(const RipSauve& a, const RipSauve& b) {
  EXPECT_EQ(a.artiste, b.artiste);
  EXPECT_EQ(a.nom_album, b.nom_album);
  EXPECT_EQ(a.date_edition, b.date_edition);
  EXPECT_EQ(a.genre, b.genre);
  ASSERT_EQ(a.pistes.size(), b.pistes.size());
  for (size_t i = 0; i < a.pistes.size(); ++i) {
    EXPECT_EQ(a.pistes[i].numero_disque, b.pistes[i].numero_disque);
    EXPECT_EQ(a.pistes[i].fichier, b.pistes[i].fichier);
    EXPECT_EQ(a.pistes[i].titre, b.pistes[i].titre);
    EXPECT_EQ(a.pistes[i].piste.etat, b.pistes[i].piste.etat);
    EXPECT_EQ(a.pistes[i].piste.raison, b.pistes[i].piste.raison);
  }
  ASSERT_EQ(a.cible.has_value(), b.cible.has_value());
  if (a.cible) {
    EXPECT_EQ(a.cible->album.id_album, b.cible->album.id_album);
    EXPECT_EQ(a.cible->album.nom_album, b.cible->album.nom_album);
    EXPECT_EQ(a.cible->album.nb_piste, b.cible->album.nb_piste);
    EXPECT_EQ(a.cible->base, b.cible->base);
  }
}

TEST(RipRecordFile, WrittenInTheFolderAndReadBackWhole) {
  const test::TempDir dir;
  std::u16string erreur;
  // A folder without a record yields nothing, and the error text stays empty because no record is
  // not a failure.
  EXPECT_FALSE(ChargerRipSauve(dir.path(), erreur));
  EXPECT_TRUE(erreur.empty()) << "no record is no error";

  ASSERT_TRUE(EnregistrerRipSauve(dir.path(), SampleRecord(), erreur));
  // Only the record file remains after the write, with no side file left in the folder.
  EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{kSendRecordFileName});
  const std::optional<RipSauve> read = ChargerRipSauve(dir.path(), erreur);
  // The error is narrowed one UTF-16 unit at a time, so only its ASCII part prints readably.
  ASSERT_TRUE(read) << std::string(erreur.begin(), erreur.end());
  ExpectSame(*read, SampleRecord());

  RipSauve sans_cible = SampleRecord();
  sans_cible.cible.reset();
  // Writing again replaces the record, and a record without a target is read back without one.
  ASSERT_TRUE(EnregistrerRipSauve(dir.path(), sans_cible, erreur));
  ExpectSame(*ChargerRipSauve(dir.path(), erreur), sans_cible);

  // Erasing leaves the folder empty.
  EffacerRipSauve(dir.path());
  EXPECT_TRUE(test::FolderNames(dir.path()).empty());
}

TEST(RipRecordFile, AnythingButAWholeRecordIsRefusedWithItsReason) {
  const std::string good = EcrireRipSauve(SampleRecord());
  // The header is the first line including its line break, so header-based cases below start a
  // fresh body line after it.
  const std::string header = good.substr(0, good.find('\n') + 1);
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"another version",
       "Quavermill Ripper - envoi du rip - version 2\n" + good.substr(header.size())},
      {"header only", header},
      {"cut before its last line break", good.substr(0, good.size() - 1)},
      {"unknown line", good + "autre\tx\n"},
      {"unknown state", header + "piste\t1\tperdue\tTrack1.mp3\tt\t\n"},
      {"track number out of range", header + "piste\t100\ten_attente\tTrack100.mp3\tt\t\n"},
      {"file outside the tracks", header + "piste\t1\ten_attente\t../../etc/passwd\tt\t\n"},
      {"another track's file", header + "piste\t1\ten_attente\tTrack2.mp3\tt\t\n"},
      {"bad escape", header + "piste\t1\ten_attente\tTrack1.mp3\tt\\x\t\n"},
      {"missing field", header + "piste\t1\ten_attente\tTrack1.mp3\tt\n"},
      {"two targets", good + "cible\tA\t0\t0\tB\n"},
      {"target count not a number",
       header + "cible\tA\tdix\t0\tB\npiste\t1\ten_attente\tTrack1.mp3\tt\t\n"},
      {"a track twice",
       header + "piste\t1\ten_attente\tTrack1.mp3\tt\t\npiste\t1\ten_attente\tTrack1.mp3\tt\t\n"},
      {"out of disc order",
       header + "piste\t2\ten_attente\tTrack2.mp3\tt\t\npiste\t1\ten_attente\tTrack1.mp3\tt\t\n"},
      {"too large", header + std::string(kSendRecordMaxBytes, 'x') + "\n"},
      {"binary", std::string("\0\xff\xfe", 3)},
  };
  for (const Case& c : cases) {
    std::u16string erreur;
    // Every case must be refused and must come with a non-empty reason.
    EXPECT_FALSE(LireRipSauve(c.text, erreur)) << c.name;
    EXPECT_FALSE(erreur.empty()) << c.name;
  }
  std::u16string erreur;
  // The untouched record passes, so each refusal above comes from its own change.
  EXPECT_TRUE(LireRipSauve(good, erreur));
}

}  // namespace
}  // namespace qm::workflow
