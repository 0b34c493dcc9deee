/*
 * Tests TRecup's version comparison, its file-name helpers, flat extraction into its temporary
 * folder and the reading of the list file. Folder tests build a fresh tree under a temporary root
 * with real zip archives from ZipFixture. After an extraction they check each landed file and
 * check that nothing was written above the folder.
 */
#include "app/update/Recup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/update/ZipExtraction.h"
#include "app/update/tests/ZipFixture.h"
#include "tests/support/TestSupport.h"

namespace qm::update {
namespace {

TEST(CompareVersion, FirstDifferingComponentDecidesByNumericValue) {
  struct Case {
    const char* v1;
    const char* v2;
    int32_t result;
  };
  const Case cases[] = {
      {"4.0.0.6", "4.0.0.5", 0}, {"4.1.0.0", "4.0.9.9", 0},  {"4.0.0.10", "4.0.0.9", 0},
      {"4.0.0.5", "4.0.0.5", 1}, {"3.9.9.9", "4.0.0.0", 1},  {"4.0.0.4", "4.0.0.5", 1},
      {"5", "4.0.0.5", 0},       {"4", "4.0.0.5", 1},        {"4.1", "4.0.0.5", 0},
      {"4.0.0", "4.0.0.5", 1},   {"04.0.0.6", "4.0.0.5", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TRecup::compare_version(c.v1, c.v2), c.result) << c.v1 << " " << c.v2;
  }
}

TEST(CompareVersion, UncomparableVersionsRaiseAnError) {
  // An extra component on the offered side throws rather than counting as newer. This is the
  // opposite of the shorter offered case above.
  for (const auto& [v1, v2] : std::vector<std::pair<std::string, std::string>>{
           {"4.0.x.6", "4.0.0.5"},    // not a number
           {"", "4.0.0.5"},           // an empty component
           {"4.0.0.6", "4.0.0.b"},    // the running version's component
           {"4.0.0.5.1", "4.0.0.5"},  // more components, the others equal
           {"4.0.0.5", "4.0"}}) {     // the running version runs out
    EXPECT_THROW(TRecup::compare_version(v1, v2), VersionError) << v1 << " " << v2;
  }
  // The offered version's component is read first: it is the one named when both
  // are wrong.
  for (const auto& [v1, v2] :
       std::vector<std::pair<std::string, std::string>>{{"4.a", "4.0"}, {"a.0", "b.0"}}) {
    try {
      TRecup::compare_version(v1, v2);
      ADD_FAILURE() << "no error for " << v1 << " " << v2;
    } catch (const VersionError& e) {
      EXPECT_STREQ(e.what(), "''a'' n'est pas une valeur entière valide") << v1 << " " << v2;
    }
  }
}

TEST(CompareVersion, ErrorTextShowsAnEightBitComponentAsUtf8) {
  try {
    // The single byte 0xE9 is not valid UTF-8 on its own. The message must carry it as its
    // two-byte UTF-8 form.
    TRecup::compare_version("4.\xE9", "4.0");
    ADD_FAILURE() << "no error";
  } catch (const VersionError& e) {
    EXPECT_STREQ(e.what(), "''\xC3\xA9'' n'est pas une valeur entière valide");
  }
}

TEST(RenvoiFichier, PartAfterTheLastSlash) {
  EXPECT_EQ(TRecup::renvoi_fichier("http://h/up_qm/ripper/ripperaction.zip"), "ripperaction.zip");
  // The part after the last slash is returned, empty when nothing follows it. A text with no slash
  // at all also gives an empty result.
  EXPECT_EQ(TRecup::renvoi_fichier("http://h/up_qm/"), "");
  EXPECT_EQ(TRecup::renvoi_fichier("noslash"), "");
}

TEST(ExtractedName, DropsFolderNamesAndRefusesEmptyOrDotNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"ripperaction.lst", "ripperaction.lst"},
      {"dir/sub/ripperaction.lst", "ripperaction.lst"},
      {"../x", "x"},
      {"/etc/passwd", "passwd"},
      {"C:\\Windows\\evil.dll", "evil.dll"},
      {"folder/", ""},
      {"", ""},
      {"..", ""},
      {"a/..", ""},
      {".", ""},
  };
  // Folder names of either separator kind are dropped. An empty result means the entry is skipped,
  // as for "a/..", whose last part is "..".
  for (const auto& [entry, name] : cases) EXPECT_EQ(ExtractedName(entry), name) << entry;
}

// The temporary folder is root/a/b, so that whatever lands above it stays in root.
class UpdateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(temp_); }
  std::filesystem::path Temp(const std::string& name) const { return temp_ / name; }

  // Every file and link under root that is not directly in the temporary folder.
  std::vector<std::string> WrittenOutside() const {
    std::vector<std::string> found;
    // The iteration does not follow symbolic links. Directories are left out, so only files and
    // links outside temp_ are reported.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
      if (!entry.is_directory() && entry.path().parent_path() != temp_)
        found.push_back(std::filesystem::relative(entry.path(), root_.path()).string());
    }
    return found;
  }

  // root_ must be declared before temp_ and recup, because members are initialised in declaration
  // order and each uses the one before.
  test::TempDir root_;
  const std::filesystem::path temp_ = root_ / "a" / "b";
  TRecup recup{temp_};
};

TEST_F(UpdateFolderTest, TemporaryFolderEndsWithASeparator) {
  EXPECT_EQ(recup.renvoi_dossier_temp(), temp_.string() + "/");
  // A trailing separator is added once and never doubled when the path already ends with one.
  EXPECT_EQ(TRecup(temp_.string() + "/").renvoi_dossier_temp(), temp_.string() + "/");
}

TEST_F(UpdateFolderTest, ExtractionWritesOnlyInsideTheFolderWhateverTheNames) {
  std::filesystem::create_directory(temp_ / "sub");
  const auto target = root_ / "target";
  test::WriteFile(target, "outside");
  // A link planted in the folder is replaced, not written through.
  std::filesystem::create_symlink(target, temp_ / "linked");
  test::WriteFile(Temp("ripperaction.lst"), "old");
  const auto absolute = root_ / "absolute";
  test::WriteZip(Temp("a.zip"), {{"ripper/ripperaction.lst", "4.0.0.6\r\n"},
                                 {"../escape", "e"},
                                 {absolute.string(), "a"},
                                 {"win\\path\\file.dll", "w"},
                                 {"folder/", ""},
                                 {"linked", "new"},
                                 {"../../outside", "o"},
                                 {"sub/../../../up", "u"}});
  // Dezippe returns 0 on success and 1 on failure.
  EXPECT_EQ(recup.Dezippe("a.zip"), 0);
  EXPECT_EQ(test::ReadFile(Temp("ripperaction.lst")), "4.0.0.6\r\n");
  EXPECT_EQ(test::ReadFile(Temp("escape")), "e");
  EXPECT_EQ(test::ReadFile(Temp("absolute")), "a");
  EXPECT_EQ(test::ReadFile(Temp("file.dll")), "w");
  EXPECT_EQ(test::ReadFile(Temp("outside")), "o");
  EXPECT_FALSE(std::filesystem::is_symlink(Temp("linked")));
  EXPECT_EQ(test::ReadFile(Temp("linked")), "new");
  EXPECT_EQ(test::ReadFile(Temp("up")), "u");
  EXPECT_EQ(test::ReadFile(target), "outside");
  // A folder entry creates nothing.
  EXPECT_FALSE(std::filesystem::exists(Temp("folder")));
  // Nothing at the absolute path, nothing above the folder: only the link's target.
  EXPECT_EQ(WrittenOutside(), std::vector<std::string>{"target"});
  EXPECT_TRUE(std::filesystem::is_empty(temp_ / "sub"));
}

TEST_F(UpdateFolderTest, NotAZipOrMissingArchiveFails) {
  test::WriteFile(Temp("bad.zip"), "<html>404</html>");
  // An archive that is not a zip and a missing archive both give 1.
  EXPECT_EQ(recup.Dezippe("bad.zip"), 1);
  EXPECT_EQ(recup.Dezippe("none.zip"), 1);
}

TEST_F(UpdateFolderTest, RecupInfoReadsTheFirstLineOfTheListFile) {
  // With the code name "ripper", the list file read is "ripperaction.lst" in the temporary folder.
  recup.nom_code_application = "ripper";
  recup.numero_de_version_de_lappli = "4.0.0.5";
  EXPECT_FALSE(recup.RecupInfo());  // no list file
  std::filesystem::create_directory(Temp("ripperaction.lst"));
  EXPECT_FALSE(recup.RecupInfo());  // a folder is no list file
  std::filesystem::remove(Temp("ripperaction.lst"));
  test::WriteFile(Temp("ripperaction.lst"), "4.0.0.6\r\nfiles\r\n");
  EXPECT_TRUE(recup.RecupInfo());
  test::WriteFile(Temp("ripperaction.lst"), "4.0.0.5\n");
  // Only a first line that is newer than the running version gives true; an equal version gives
  // false.
  EXPECT_FALSE(recup.RecupInfo());
  test::WriteFile(Temp("ripperaction.lst"), "version 5\r\n");
  // A first line that is not a version throws VersionError instead of returning false.
  EXPECT_THROW(recup.RecupInfo(), VersionError);
}

}  // namespace
}  // namespace qm::update
