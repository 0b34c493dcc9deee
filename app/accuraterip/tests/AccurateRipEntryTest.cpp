// The database entry's address, its pressings read with every length checked, and the
// verdict of each track.
#include "app/accuraterip/AccurateRipEntry.h"

#include <gtest/gtest.h>

namespace qm::accuraterip {
namespace {

std::string Le32(uint32_t v) {
  std::string b;
  for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  return b;
}

std::string Block(const platform::AccurateRipDiscId& disc,
                  const std::vector<std::pair<uint8_t, uint32_t>>& tracks) {
  std::string b(1, static_cast<char>(tracks.size()));
  b += Le32(disc.id1) + Le32(disc.id2) + Le32(disc.cddb);
  for (const auto& [confidence, crc] : tracks) b += static_cast<char>(confidence) + Le32(crc) + Le32(0);
  return b;
}

const platform::AccurateRipDiscId kDisc{2, 0x0012abcd, 0x00456789, 0x0e000703};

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

TEST(AccurateRipEntry, VerdictsPerTrack) {
  const platform::TrackChecksums t1{0x11111111, 0x22222222};
  const platform::TrackChecksums t2{0x33333333, 0x44444444};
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

}  // namespace
}  // namespace qm::accuraterip
