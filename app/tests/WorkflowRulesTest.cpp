// The workflow rules that need no window: the track grid, emptying the temporary
// folder, the file version read back from the executable, and the instance lock.
#include <gtest/gtest.h>

#include <fstream>

#include "app/workflow/FileVersion.h"
#include "app/workflow/InstanceLock.h"
#include "app/workflow/ReadDamageReport.h"
#include "app/workflow/TempFolder.h"
#include "app/workflow/TrackGrid.h"
#include "tests/support/TestSupport.h"

namespace qm::workflow {
namespace {

using test::TempDir;

struct GridCase {
  std::vector<std::u16string> titles;
  size_t files;
  int current_rows;
  int expected_rows;
  std::vector<std::u16string> expected_titles;
};

TEST(TrackGridRules, OneRowPerFileTitledFromTheLookupElseByFileName) {
  const std::vector<GridCase> cases = {
      {{u"Un", u"Deux"}, 5, 1, 6, {u"Un", u"Deux", u"Track3.mp3", u"Track4.mp3", u"Track5.mp3"}},
      {{u"Un", u"Deux", u"Trois"}, 2, 9, 3, {u"Un", u"Deux"}},
      {{u"Un"}, 0, 4, 4, {u"", u"", u""}},  // no file: rows blanked, their number kept
      {{}, 0, 1, 1, {}},
  };
  for (const GridCase& c : cases) {
    cddb::Album album;
    album.liste_pistes = c.titles;
    for (size_t i = 1; i <= c.files; ++i) {
      const std::string path = "/tmp/Temp/Track" + std::to_string(i) + ".mp3";
      album.liste_fichier_pistes.emplace_back(path.begin(), path.end());
    }
    const GrilleDePistes grid = afficher_liste_pistes(album, c.current_rows);
    EXPECT_EQ(grid.row_count, c.expected_rows);
    ASSERT_EQ(grid.lignes.size(), c.expected_titles.size());
    for (size_t i = 0; i < grid.lignes.size(); ++i) {
      EXPECT_EQ(grid.lignes[i].titre, c.expected_titles[i]);
      const std::string n = std::to_string(i + 1);
      EXPECT_EQ(grid.lignes[i].numero, c.files ? std::u16string(n.begin(), n.end()) : u"");
    }
  }
}

TEST(ReadDamageRules, RangesAreTimesFromTheTrackStartInCdFrames) {
  using platform::DamagedRange;
  const std::vector<std::pair<std::vector<DamagedRange>, std::u16string>> cases = {
      {{{0, 1}}, u"00:00.00-00:00.01"},
      {{{74, 2}}, u"00:00.74-00:01.01"},
      {{{4500, 75}, {270000, 15}}, u"01:00.00-01:01.00, 60:00.00-60:00.15"},
  };
  for (const auto& [ranges, text] : cases) EXPECT_EQ(PlagesEnTemps(ranges), text);
  EXPECT_EQ(QuestionEnvoiDegats({{2, {{0, 1}}}}),
            u"Le CD n'a pas pu être lu entièrement : ces passages ont été remplacés par du "
            u"silence.\r\nPiste 2 : passages illisibles remplacés par du silence : "
            u"00:00.00-00:00.01\r\nEnvoyer quand même ces pistes vers Quavermill ?");
}

TEST(TempFolderRules, DeletesEveryVisibleFileKeepsFoldersHiddenFilesAndLinkTargets) {
  TempDir dir;
  TempDir outside;
  const auto temp = dir / "Temp";
  std::filesystem::create_directories(temp / "sub" / "deeper");
  for (const auto& f : {temp / "Track1.mp3", temp / "sub" / "a.tmp", temp / "sub" / "deeper" / "b"}) {
    test::WriteFile(f, "x");
  }
  test::WriteFile(temp / ".hidden", "kept");
  test::WriteFile(outside / "precious", "kept");
  std::filesystem::create_directory_symlink(outside.path(), temp / "link");

  vider_repertoire(temp);

  EXPECT_FALSE(std::filesystem::exists(temp / "Track1.mp3"));
  EXPECT_FALSE(std::filesystem::exists(temp / "sub" / "a.tmp"));
  EXPECT_FALSE(std::filesystem::exists(temp / "sub" / "deeper" / "b"));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "sub" / "deeper"));
  EXPECT_TRUE(std::filesystem::exists(temp / ".hidden"));
  EXPECT_TRUE(std::filesystem::exists(outside / "precious"));  // the link was not followed
  vider_repertoire(dir / "missing");                           // nothing to do, no error
}

TEST(FileVersionRules, ReadsTheProgramsVersionAndNothingFromOtherFiles) {
  EXPECT_EQ(lire_version_fichier(test::BinPath("Qm_ripper")), "4.0.0.5");

  TempDir dir;
  const std::string exe = test::ReadFile(test::BinPath("Qm_ripper"));
  test::WriteFile(dir / "text", "not an executable");
  test::WriteFile(dir / "cut", exe.substr(0, 200));  // the section table is past the end
  std::string lying = exe;
  for (int i = 0; i < 8; ++i) lying[0x28 + i] = '\xff';  // section table offset far away
  test::WriteFile(dir / "lying", lying);
  for (const char* name : {"text", "cut", "lying", "missing"}) {
    EXPECT_EQ(lire_version_fichier(dir / name), "") << name;
  }
  // Another ELF file without the note (the engine library).
  EXPECT_EQ(lire_version_fichier(test::BinPath("libDiscGrab.so")), "");
}

TEST(InstanceRules, OneCopyPerProgramFolder) {
  EXPECT_EQ(NomInstance("/opt/ripper-é"), "Riz_oreredev/OPT/RIPPER-é/");
  EXPECT_EQ(NomInstance("/opt/ripper/"), "Riz_oreredev/OPT/RIPPER/");

  TempDir a;
  TempDir b;
  TempDir runtime;  // where the lock files go
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  auto first = std::make_unique<InstanceLock>(a.path());
  EXPECT_FALSE(first->instance_deja_lancee());
  InstanceLock second(a.path());
  EXPECT_TRUE(second.instance_deja_lancee());
  InstanceLock other_folder(b.path());
  EXPECT_FALSE(other_folder.instance_deja_lancee());
  first.reset();  // the first copy ends: the folder is free again
  InstanceLock third(a.path());
  EXPECT_FALSE(third.instance_deja_lancee());
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace qm::workflow
