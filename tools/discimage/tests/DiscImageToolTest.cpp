/*
 * Runs the disc image tool through MakeDiscImage and as a child process, and checks the CUE text,
 * the BIN size, the data-track sync, the refusals with exit status 2 and the help text.
 */
#include <gtest/gtest.h>

#include "tests/support/DiscImage.h"
#include "tests/support/TestSupport.h"

namespace qm::discimage {
namespace {

// Start frames count the 150-frame lead-in, so the CUE indexes are frames minus 150 in
// minutes:seconds:frames at 75 frames per second. For example, 400 gives 250 frames, which is
// 00:03:25, and 1000 gives 850, which is 00:11:25.
TEST(DiscImageToolTest, WritesTheCueSheetAndABinOfTheWholeDisc) {
  test::TempDir dir;
  const auto cue = test::MakeDiscImage(dir.path(), "disc",
                                       {"--starts", "182,400,1000", "--leadout", "1150", "--data", "3"});
  EXPECT_EQ(test::ReadFile(cue),
            "FILE \"disc.bin\" BINARY\n"
            "  TRACK 01 AUDIO\n    INDEX 01 00:00:32\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:03:25\n"
            "  TRACK 03 MODE1/2352\n    INDEX 01 00:11:25\n");
  const std::string bin = test::ReadFile(dir / "disc.bin");
  // The BIN runs from the first start at 150 to the lead-out: 1150 − 150 = 1000 sectors.
  ASSERT_EQ(bin.size(), 1000u * test::kSectorBytes);
  const std::string sync = std::string(1, '\0') + std::string(10, '\xFF') + std::string(1, '\0');
  // Track 3 begins at sector 1000 − 150 = 850, and a MODE1 sector opens with the 12-byte sync: one
  // zero byte, ten 0xFF bytes, one zero byte.
  EXPECT_EQ(bin.substr(850 * test::kSectorBytes, 12), sync) << "data track sectors carry the sync";
}

TEST(DiscImageToolTest, RefusesLayoutsThatMakeNoDisc) {
  test::TempDir dir;
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--seconds", "2,x"},
      {"--starts", "150,100", "--leadout", "500"},   // starts must ascend
      {"--starts", "100", "--leadout", "500"},       // before the lead-in ends
      {"--starts", "150", "--leadout", "150"},       // an empty last track
      {"--sectors", "75", "--data", "2"},            // no such track
      {"--sectors", "75", "--bogus", "1"},
      {"--sectors", "500000"},                       // longer than 100 minutes
  };
  // Each layout runs as its own process, so one exit code is checked per bad layout.
  for (const auto& options : bad) {
    std::vector<std::string> argv = {test::BinPath("qm_discimage").string(), (dir / "d.cue").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    EXPECT_EQ(test::RunProcess(argv).exit_code, 2) << testing::PrintToString(options);
  }
}

TEST(DiscImageToolTest, HelpDescribesEveryOption) {
  const auto help = test::RunProcess({test::BinPath("qm_discimage").string(), "--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* option : {"--seconds", "--sectors", "--starts", "--leadout", "--data", "--silent"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace qm::discimage
