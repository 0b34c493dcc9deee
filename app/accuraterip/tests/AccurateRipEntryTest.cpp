// The database entry's address, its pressings read with every length checked, and the
// verdict of each track; an entry written by independent tools from a disc image's
// real checksums, which the reader and the tests' entry writer must both agree with.
#include "app/accuraterip/AccurateRipEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include "tests/support/AccurateRipEntryWriter.h"
#include "tests/support/TestSupport.h"

namespace qm::accuraterip {
namespace {

struct EntryTrack {
  uint8_t confidence;
  uint32_t crc;
  uint32_t offset_crc = 0;
};

std::string Block(const platform::AccurateRipDiscId& disc, const std::vector<EntryTrack>& tracks) {
  Pressing pressing{disc.id1, disc.id2, disc.cddb, {}};
  for (const EntryTrack& t : tracks) pressing.tracks.push_back({t.confidence, t.crc, t.offset_crc});
  return test::EntryBytes({pressing});
}

// Checksums of a read whose v1 at offset d is 0x10000000 + d (v1 itself at 0), whose
// offset-finding checksum at d is 0x20000000 + d, and whose v2 is `v2`.
platform::TrackChecksums Window(uint32_t v2) {
  platform::TrackChecksums sums;
  for (int32_t d = -platform::kOffsetWindow; d <= platform::kOffsetWindow; ++d) {
    sums.v1_decale.push_back(0x10000000u + static_cast<uint32_t>(d));
    sums.recherche_decalage.push_back(0x20000000u + static_cast<uint32_t>(d));
  }
  sums.v1 = sums.V1At(0);
  sums.v2 = v2;
  return sums;
}

platform::TrackChecksums Sums(uint32_t v1, uint32_t v2) {
  platform::TrackChecksums sums;
  sums.v1 = v1;
  sums.v2 = v2;
  return sums;
}

const platform::AccurateRipDiscId kDisc{2, 0x0012abcd, 0x00456789, 0x0e000703};

// The entry data/make_entry.py wrote for qm_discimage's disc of 225, 150 and 188
// sectors: its identifiers (libdiscid and the published rule) and its checksums
// (whipper's accuraterip-checksum), a pressing of the v2 checksums with confidence 12,
// then one of the v1 checksums with confidence 3.
const platform::AccurateRipDiscId kCapturedDisc{3, 0x0000048b, 0x00000ef4, 0x0e000703};
const platform::TrackChecksums kCapturedSums[] = {
    Sums(0x66f169aa, 0x6b63c746), Sums(0x4cc298c8, 0xc07cab9a), Sums(0xc32cedb6, 0x6f73c2bc)};
constexpr uint32_t kOffsetMarker = 0xA1B2C3D0;

std::string CapturedEntry() {
  return test::ReadFile(test::SourcePath("app/accuraterip/tests/data") /
                        "dBAR-003-0000048b-00000ef4-0e000703.bin");
}

TEST(AccurateRipEntry, TheCapturedEntryReadsAsItsIndependentToolsWroteIt) {
  EXPECT_EQ(AdresseEntree("", kCapturedDisc),
            "/accuraterip/b/8/4/dBAR-003-0000048b-00000ef4-0e000703.bin");
  const auto pressings = LirePressages(CapturedEntry());
  ASSERT_TRUE(pressings.has_value());
  ASSERT_EQ(pressings->size(), 2u);
  for (size_t p = 0; p < 2; ++p) {
    const Pressing& pressing = (*pressings)[p];
    EXPECT_EQ(std::make_tuple(pressing.id1, pressing.id2, pressing.cddb),
              std::make_tuple(kCapturedDisc.id1, kCapturedDisc.id2, kCapturedDisc.cddb));
    ASSERT_EQ(pressing.tracks.size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
      const TrackEntry& track = pressing.tracks[t];
      EXPECT_EQ(track.confidence, p == 0 ? 12 : 3) << p << t;
      EXPECT_EQ(track.crc, p == 0 ? kCapturedSums[t].v2 : kCapturedSums[t].v1) << p << t;
      EXPECT_EQ(track.offset_crc, kOffsetMarker + t) << p << t;
    }
  }
  // The tests' writer gives the same bytes.
  EXPECT_EQ(test::EntryBytes(*pressings), CapturedEntry());
  for (size_t t = 0; t < 3; ++t) {
    EXPECT_EQ(VerdictPiste(t, kCapturedSums[t], kCapturedDisc, pressings).Texte(),
              u"exacte (confiance 12) v2");
    const platform::TrackChecksums v1_only = Sums(kCapturedSums[t].v1, 0);
    EXPECT_EQ(VerdictPiste(t, v1_only, kCapturedDisc, pressings).Texte(), u"exacte (confiance 3) v1");
  }
}

// Every pressing as a line "tracks id1 id2 cddb", then a line "confidence crc" per track.
std::string Listing(const std::vector<Pressing>& pressings) {
  std::string out;
  char line[64];
  for (const Pressing& p : pressings) {
    std::snprintf(line, sizeof line, "%zu %08x %08x %08x\n", p.tracks.size(), p.id1, p.id2, p.cddb);
    out += line;
    for (const TrackEntry& t : p.tracks) {
      std::snprintf(line, sizeof line, "%u %08x\n", unsigned{t.confidence}, t.crc);
      out += line;
    }
  }
  return out;
}

TEST(AccurateRipEntry, AnAnswerOfTheRealDatabaseReadsAsWhippersReaderReadsIt) {
  // An answer of the AccurateRip database kept in whipper's test data (32 pressings of
  // an 11-track disc), read by this reader and by whipper's.
  const std::string entry =
      "/usr/lib/python3/dist-packages/whipper/test/dBAR-011-0010e284-009228a3-9809ff0b.bin";
  const test::ProcessResult whipper = test::RunProcess(
      {"/usr/bin/python3", "-c",
       "import sys\n"
       "from whipper.common import accurip\n"
       "for r in accurip._split_responses(open(sys.argv[1], 'rb').read()):\n"
       "    print(r.num_tracks, r.discId1, r.discId2, r.cddbDiscId)\n"
       "    for c, s in zip(r.confidences, r.checksums): print(c, s)\n",
       entry});
  ASSERT_EQ(whipper.exit_code, 0) << whipper.err;
  const auto pressings = LirePressages(test::ReadFile(entry));
  ASSERT_TRUE(pressings.has_value());
  EXPECT_EQ(pressings->size(), 32u);
  EXPECT_EQ(Listing(*pressings), whipper.out);
  const platform::AccurateRipDiscId disc{11, 0x0010e284, 0x009228a3, 0x9809ff0b};
  EXPECT_EQ(AdresseEntree("", disc), "/accuraterip/4/8/2/dBAR-011-0010e284-009228a3-9809ff0b.bin");
}

TEST(AccurateRipEntry, APressingOfTheSameIdentifiersButAnotherTrackCountIsNotThisDisc) {
  // The captured disc's blocks, with one track more or less: their checksums are the
  // disc's own, yet they belong to another disc.
  const auto& sums = kCapturedSums;
  for (const auto& tracks : {std::vector<EntryTrack>{{9, sums[0].v2}, {9, sums[1].v2}},
                             std::vector<EntryTrack>{
                                 {9, sums[0].v2}, {9, sums[1].v2}, {9, sums[2].v2}, {9, 1}}}) {
    const auto pressings = LirePressages(Block(kCapturedDisc, tracks));
    ASSERT_TRUE(pressings.has_value());
    EXPECT_EQ(VerdictPiste(0, sums[0], kCapturedDisc, pressings).Texte(), u"différente") << tracks.size();
    EXPECT_EQ(VerdictPiste(1, sums[1], kCapturedDisc, pressings).Texte(), u"différente") << tracks.size();
  }
}

TEST(AccurateRipEntry, AddressNamesTheLastThreeDigitsOfId1) {
  EXPECT_EQ(AdresseEntree("http://www.accuraterip.com", kDisc),
            "http://www.accuraterip.com/accuraterip/d/c/b/dBAR-002-0012abcd-00456789-0e000703.bin");
}

TEST(AccurateRipEntry, MalformedEntriesAreRefused) {
  const std::string good = Block(kDisc, {{3, 1}, {3, 2}});
  ASSERT_TRUE(LirePressages(good).has_value());
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"empty", ""},
      {"header cut", good.substr(0, 12)},
      {"track cut", good.substr(0, good.size() - 1)},
      {"second block cut", good + good.substr(0, 20)},
      {"count of zero", std::string(1, '\0') + good.substr(1, 12)},
      {"count larger than the bytes", std::string(1, '\x63') + good.substr(1)},
      {"too large", std::string(kMaxEntryBytes + 1, '\x01')},
  };
  for (const auto& [what, bytes] : bad) EXPECT_FALSE(LirePressages(bytes).has_value()) << what;
}

// Well-formed entries of exactly the size bound and one byte past it. A block of n
// tracks takes 13 + 9n bytes: 4096 blocks of 27 tracks make 1 MiB; 4093 of them and one
// of 84 tracks make a byte more.
TEST(AccurateRipEntry, AnEntryOfTheBoundsSizeIsReadOneByteLongerIsRefused) {
  static_assert(kMaxEntryBytes == 4096 * (13 + 9 * 27));
  const std::string block27 = Block(kDisc, std::vector<EntryTrack>(27, {3, 1}));
  const std::string block84 = Block(kDisc, std::vector<EntryTrack>(84, {3, 1}));
  std::string at_bound;
  for (int i = 0; i < 4096; ++i) at_bound += block27;
  std::string past;
  for (int i = 0; i < 4093; ++i) past += block27;
  past += block84;
  ASSERT_EQ(at_bound.size(), kMaxEntryBytes);
  ASSERT_EQ(past.size(), kMaxEntryBytes + 1);
  const auto read = LirePressages(at_bound);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), 4096u);
  EXPECT_FALSE(LirePressages(past).has_value());
  EXPECT_TRUE(LirePressages(past.substr(13 + 9 * 27)).has_value()) << "refused for its size alone";
}

TEST(AccurateRipEntry, VerdictsPerTrack) {
  const platform::TrackChecksums t1 = Sums(0x11111111, 0x22222222);
  const platform::TrackChecksums t2 = Sums(0x33333333, 0x44444444);
  const platform::AccurateRipDiscId other{2, 1, 2, 3};
  struct Case {
    const char* what;
    std::string entry;
    std::u16string track1, track2;
  };
  const std::vector<Case> cases = {
      {"one pressing, v2 and v1", Block(kDisc, {{7, 0x22222222}, {7, 0x33333333}}),
       u"exacte (confiance 7) v2", u"exacte (confiance 7) v1"},
      {"the second pressing matches", Block(kDisc, {{9, 5}, {9, 6}}) + Block(kDisc, {{4, 0x22222222}, {4, 0x44444444}}),
       u"exacte (confiance 4) v2", u"exacte (confiance 4) v2"},
      {"the most confident match counts", Block(kDisc, {{2, 0x22222222}, {2, 9}}) + Block(kDisc, {{12, 0x11111111}, {2, 9}}),
       u"exacte (confiance 12) v1", u"différente"},
      {"another disc's block is not a match", Block(other, {{50, 0x22222222}, {50, 0x44444444}}),
       u"différente", u"différente"},
  };
  for (const Case& c : cases) {
    const auto pressings = LirePressages(c.entry);
    ASSERT_TRUE(pressings.has_value()) << c.what;
    EXPECT_EQ(VerdictPiste(0, t1, kDisc, pressings).Texte(), c.track1) << c.what;
    EXPECT_EQ(VerdictPiste(1, t2, kDisc, pressings).Texte(), c.track2) << c.what;
  }
  EXPECT_EQ(VerdictPiste(0, t1, kDisc, std::nullopt).Texte(), u"absente de la base");
  EXPECT_EQ(VerdictPiste(0, std::nullopt, kDisc, std::nullopt).Texte(), u"non vérifiée");
}

// Pressings found at any offset within five sectors of the read, and matches that prove
// nothing: on checksums of 0 (any silence has them) or on a pressing of confidence 0.
TEST(AccurateRipEntry, VerdictsAtOtherOffsetsAndMatchesThatProveNothing) {
  const uint32_t at12 = 0x10000000u + 12;
  const uint32_t at_minus588 = 0x10000000u - 588;
  const uint32_t at0 = 0x10000000u;
  struct Case {
    const char* what;
    std::string entry;
    V2Decales v2_decales;
    std::u16string verdict;
    bool explained;
  };
  const std::vector<Case> cases = {
      {"v1 of a pressing 12 samples further on", Block(kDisc, {{5, at12}, {5, 1}}), {},
       u"exacte (confiance 5, pressage décalé de +12) v1", false},
      {"v1 of a pressing 588 samples earlier", Block(kDisc, {{3, at_minus588}, {3, 1}}), {},
       u"exacte (confiance 3, pressage décalé de -588) v1", false},
      {"the read's own pressing beats another as confident",
       Block(kDisc, {{5, at12}, {5, 1}}) + Block(kDisc, {{5, at0}, {5, 1}}), {},
       u"exacte (confiance 5) v1", false},
      {"a more confident pressing elsewhere beats the read's",
       Block(kDisc, {{2, at0}, {2, 1}}) + Block(kDisc, {{40, at12}, {40, 1}}), {},
       u"exacte (confiance 40, pressage décalé de +12) v1", false},
      {"v2 read again where a pressing pointed", Block(kDisc, {{9, 0xabcdef01}, {9, 1}}),
       {{-30, 0x55555555}, {30, 0xabcdef01}}, u"exacte (confiance 9, pressage décalé de +30) v2", false},
      {"a pressing of confidence 0 alone", Block(kDisc, {{0, at0}, {0, 1}}), {}, u"non vérifiable", true},
      {"a pressing of confidence 0 and a confirmed one elsewhere",
       Block(kDisc, {{0, at0}, {0, 1}}) + Block(kDisc, {{3, at12}, {3, 1}}), {},
       u"exacte (confiance 3, pressage décalé de +12) v1", false},
  };
  for (const Case& c : cases) {
    const auto pressings = LirePressages(c.entry);
    ASSERT_TRUE(pressings.has_value()) << c.what;
    const Verdict verdict = VerdictPiste(0, Window(0x7777), kDisc, pressings, c.v2_decales);
    EXPECT_EQ(verdict.Texte(), c.verdict) << c.what;
    EXPECT_EQ(verdict.Explication().empty(), !c.explained) << c.what;
  }
  // A silent track: 0 at every offset, and an entry that holds 0 for it.
  platform::TrackChecksums silent = Window(0);
  silent.v1_decale.assign(silent.v1_decale.size(), 0);
  silent.v1 = 0;
  const auto silence = LirePressages(Block(kDisc, {{200, 0}, {200, 1}}));
  const Verdict verdict = VerdictPiste(0, silent, kDisc, silence);
  EXPECT_EQ(verdict.Texte(), u"non vérifiable");
  EXPECT_NE(verdict.Explication().find(u"silencieuse"), std::u16string::npos);
  EXPECT_TRUE(DecalagesConcordants(0, silent, kDisc, *silence).empty());
}

TEST(AccurateRipEntry, TheOffsetsWorthReadingAgainAreWherePressingsPoint) {
  // One pressing's v1 at -3, another's offset-finding checksum at +7 and at 0 (the read's
  // v2 is known already); a pressing of another disc points nowhere.
  const platform::AccurateRipDiscId other{2, 1, 2, 3};
  const auto pressings = LirePressages(
      Block(kDisc, {{4, 0x10000000u - 3, 0}, {4, 1}}) + Block(kDisc, {{6, 9, 0x20000000u + 7}, {6, 1}}) +
      Block(kDisc, {{6, 9, 0x20000000u}, {6, 1}}) + Block(other, {{6, 9, 0x20000000u + 100}, {6, 1}}));
  ASSERT_TRUE(pressings.has_value());
  EXPECT_EQ(DecalagesARelire(0, Window(5), kDisc, *pressings), (std::vector<int32_t>{-3, 7}));
  EXPECT_EQ(DecalagesConcordants(0, Window(5), kDisc, *pressings), (std::set<int32_t>{-3}));
}

}  // namespace
}  // namespace qm::accuraterip
