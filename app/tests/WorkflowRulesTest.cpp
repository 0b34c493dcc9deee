// The workflow rules that need no window: the track grid, emptying the temporary
// folder, the file version read back from the executable, the instance lock, where
// the program keeps its files, the diagnostics password and the cover's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/workflow/CoverArt.h"
#include "app/workflow/Diagnostics.h"
#include "app/workflow/FileVersion.h"
#include "app/workflow/InstanceLock.h"
#include "app/workflow/ProgramFolder.h"
#include "app/workflow/ReadDamageReport.h"
#include "app/workflow/Startup.h"
#include "app/workflow/TempFolder.h"
#include "app/workflow/TrackGrid.h"
#include "common/TextCodec.h"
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

TEST(TrackGridRules, RowsOfADiscThatOpensWithDataAreTitledFromTheirPlaceOnTheDisc) {
  cddb::Album album;
  album.liste_pistes = {u"Données", u"Un", u"Deux"};
  album.liste_fichier_pistes = {u"/tmp/Temp/Track2.mp3", u"/tmp/Temp/Track3.mp3", u"/tmp/Temp/Track4.mp3"};
  album.numeros_pistes = {2, 3, 4};
  const GrilleDePistes grid = afficher_liste_pistes(album, 1);
  ASSERT_EQ(grid.row_count, 4);
  EXPECT_EQ(grid.lignes[0].numero, u"1");
  EXPECT_EQ(grid.lignes[0].titre, u"Un");
  EXPECT_EQ(grid.lignes[1].titre, u"Deux");
  EXPECT_EQ(grid.lignes[2].titre, u"Track4.mp3");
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
  test::ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", runtime.path().string());
  auto first = std::make_unique<InstanceLock>(a.path());
  EXPECT_FALSE(first->instance_deja_lancee());
  InstanceLock second(a.path());
  EXPECT_TRUE(second.instance_deja_lancee());
  InstanceLock other_folder(b.path());
  EXPECT_FALSE(other_folder.instance_deja_lancee());
  first.reset();  // the first copy ends: the folder is free again
  InstanceLock third(a.path());
  EXPECT_FALSE(third.instance_deja_lancee());
}

// Sets (or, with nullptr, unsets) the environment variables of one case and puts the
// former values back at the end.
class EnvironmentCase {
 public:
  EnvironmentCase(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* former = std::getenv(name);
      former_.emplace_back(name, former != nullptr ? std::optional<std::string>(former) : std::nullopt);
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
  }
  ~EnvironmentCase() {
    for (const auto& [name, value] : former_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> former_;
};

TEST(ProgramFolderRules, AnInstalledProgramKeepsItsFilesInTheUsersConfigAndCacheFolders) {
  TempDir build_tree;
  const std::filesystem::path exe = build_tree.path();
  struct Case {
    const char* ripper_home;
    const char* config_home;
    const char* cache_home;
    std::filesystem::path executable_folder;
    std::filesystem::path configuration;
    std::filesystem::path travail;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, exe, exe, exe},  // a run from the build tree
      {"/srv/ripper", "/x/conf", "/x/cache", "/usr/bin", "/srv/ripper", "/srv/ripper"},
      {"C:\\ripper", nullptr, nullptr, "/usr/bin", "C:/ripper", "C:/ripper"},
      {"", "/x/conf", "/x/cache", "/usr/bin", "/x/conf/quavermill-ripper",
       "/x/cache/quavermill-ripper"},
      {nullptr, nullptr, nullptr, "/usr/local/bin", "/home/op/.config/quavermill-ripper",
       "/home/op/.cache/quavermill-ripper"},
      {nullptr, "relative/conf", "", exe / "missing", "/home/op/.config/quavermill-ripper",
       "/home/op/.cache/quavermill-ripper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable_folder.string() + " " + (c.ripper_home ? c.ripper_home : "-"));
    const EnvironmentCase env{{"QM_RIPPER_HOME", c.ripper_home},
                              {"XDG_CONFIG_HOME", c.config_home},
                              {"XDG_CACHE_HOME", c.cache_home},
                              {"HOME", "/home/op"}};
    const DossiersProgramme folders = DossiersDuProgramme(c.executable_folder);
    EXPECT_EQ(folders.configuration, c.configuration);
    EXPECT_EQ(folders.travail, c.travail);
  }
}

// An installed program's first start without config.ini names the file expected and the
// commented example installed with the documentation; a build tree has no example.
TEST(ProgramFolderRules, TheMissingAddressMessageNamesTheExampleConfigWhenOneIsInstalled) {
  test::TempDir root;
  const std::filesystem::path program = root / "usr" / "lib" / "arch" / "quavermill-ripper";
  std::filesystem::create_directories(program);
  EXPECT_EQ(CheminExempleConfig(program), std::filesystem::path());

  const std::filesystem::path example =
      (program / QM_DOC_FROM_PROGRAM / "config.ini.example").lexically_normal();
  ASSERT_EQ(example, root / "usr" / "share" / "doc" / "quavermill-ripper" / "config.ini.example");
  std::filesystem::create_directories(example.parent_path());
  test::WriteFile(example, "[Param]\n");
  EXPECT_EQ(CheminExempleConfig(program), example);

  RipperState state;
  state.dossier_programme = "/home/op/.cache/quavermill-ripper";
  state.dossier_config = "/home/op/.config/quavermill-ripper";
  EXPECT_EQ(MessageAdresseManquante(state, CheminExempleConfig(program)),
            std::u16string(kNoServerAddressMessage) +
                u"\r\nFichier attendu : /home/op/.config/quavermill-ripper/config.ini"
                u"\r\nExemple commenté : " + text::DecodeUtf8(example.string()));
  state.dossier_config = state.dossier_programme;  // a build tree: the message alone
  EXPECT_EQ(MessageAdresseManquante(state, example), kNoServerAddressMessage);
}

TEST(DiagnosticsRules, ThePasswordIgnoresTheCaseOfLettersAToZOnly) {
  for (const std::u16string right : {u"violone57", u"VIOLONE57", u"vIoLoNe57"}) {
    EXPECT_TRUE(MotDePasseAccepte(right));
  }
  for (const std::u16string wrong : {u"", u"violone5", u"violone57 ", u"VİOLONE57", u"violone58"}) {
    EXPECT_FALSE(MotDePasseAccepte(wrong));
  }
}

TEST(CoverRules, FormatsByExtensionInAnyCaseAndTheAlbumSearchText) {
  const std::vector<std::pair<const char*, const char*>> files = {
      {"cover.PNG", "png"}, {"a.Jpg", "jpeg"}, {"a.jpeg", "jpeg"}, {"a.TIF", "tiff"},
      {"a.tiff", "tiff"},   {"a.bmp", "bmp"},  {"a.ico", "ico"},   {"a.WMF", "wmf"},
      {"a.emf", "emf"},     {"notes.txt", ""}, {"png", ""},        {"a.png.gif", ""},
  };
  for (const auto& [file, format] : files) EXPECT_EQ(FormatSelonExtension(file), format) << file;

  cddb::Album album;
  EXPECT_EQ(TexteRechercheAlbum(album), u" - ");
  album.artiste = u"A & B";
  album.nom_album = u"C&D";
  EXPECT_EQ(TexteRechercheAlbum(album), u"A  B - CD");
}

TEST(CoverRules, APictureFileIsReadWholeAndABadOneIsAnErrorForTheOperator) {
  TempDir folder;
  test::WriteFile(folder.path() / "a.png", std::string("\x89PNG\0data", 9));
  EXPECT_EQ(LireFichierImage(folder.path() / "a.png"), std::string("\x89PNG\0data", 9));
  EXPECT_THROW(LireFichierImage(folder.path() / "missing.png"), std::runtime_error);
  std::filesystem::resize_file(folder.path() / "a.png", kMaxCoverBytes + 1);
  EXPECT_THROW(LireFichierImage(folder.path() / "a.png"), std::runtime_error);
  const catalogue::CancelSignal cancel;
  EXPECT_THROW(TelechargerImage("file:///etc/passwd", folder.path() / "config.ini", cancel),
               std::runtime_error);
}

}  // namespace
}  // namespace qm::workflow
