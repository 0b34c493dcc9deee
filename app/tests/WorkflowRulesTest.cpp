// The workflow rules that need no window: the track grid, emptying the temporary
// folder, the file version read back from the executable, the instance lock and its
// channel, where the program keeps its files, the diagnostics password and the cover's
// rules.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "app/workflow/CoverArt.h"
#include "app/workflow/Diagnostics.h"
#include "app/workflow/FileVersion.h"
#include "app/workflow/FolderAccess.h"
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

// One row of the grid table: the titles found by the lookup, how many track files the rip left,
// the grid's row count before the call, and the row count and titles expected after it. The cases
// show the row count is one more than the lines listed: 5 files give 6 rows, 2 files give 3, and
// with no file the former count stays while its rows less one are blanked.
struct GridCase {
  std::vector<std::u16string> titles;
  size_t files;
  int current_rows;
  int expected_rows;
  std::vector<std::u16string> expected_titles;
};

// The first case has 2 looked-up titles for 5 files, so rows 3 to 5 fall back on their file names.
// The second has 3 titles for 2 files, so the extra title is dropped and the 9 former rows shrink
// to 3.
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
    // Files are numbered from 1, as Track1.mp3 … TrackN.mp3, so the fallback titles can be checked
    // against the file names.
    for (size_t i = 1; i <= c.files; ++i) {
      const std::string path = "/tmp/Temp/Track" + std::to_string(i) + ".mp3";
      // Each path byte becomes one char16_t, which is exact here only because the paths are plain
      // ASCII.
      album.liste_fichier_pistes.emplace_back(path.begin(), path.end());
    }
    const GrilleDePistes grid = afficher_liste_pistes(album, c.current_rows);
    EXPECT_EQ(grid.row_count, c.expected_rows);
    ASSERT_EQ(grid.lignes.size(), c.expected_titles.size());
    for (size_t i = 0; i < grid.lignes.size(); ++i) {
      EXPECT_EQ(grid.lignes[i].titre, c.expected_titles[i]);
      const std::string n = std::to_string(i + 1);
      // A row's number is its place in the grid counted from 1, as text, and is empty in every row
      // when there is no file.
      EXPECT_EQ(grid.lignes[i].numero, c.files ? std::u16string(n.begin(), n.end()) : u"");
    }
  }
}

// Here the disc's first track is data: liste_pistes still holds its title at index 0, and
// numeros_pistes gives each file its track number on the disc. Track2 is titled from index 1
// ("Un") and Track3 from index 2 ("Deux"), while Track4 points past the three titles and falls
// back on its file name. The row number stays the grid place, "1", and not the disc number 2.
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

// Times count from the track's start sector at 75 CD frames per second, and each range's end time
// is the sector just after it. For example, 1074 gives 74 frames, 00:00.74, and its end 1076 gives
// 76 frames, 00:01.01. Sector 271000 is 270000 frames, 3600 s, which prints as 60:00.00, so
// minutes do not roll over into hours. One sector prints "secteur N", while more print "secteurs
// first-last" with the last included.
TEST(ReadDamageRules, RangesAreDiscSectorsAndTimesFromTheTrackStartInCdFrames) {
  // Track 2 starts at sector 1000: its sector 1000 is 00:00.00.
  const std::vector<std::pair<std::vector<platform::DamagedRange>, std::u16string>> cases = {
      {{{1000, 1}}, u"00:00.00-00:00.01 (secteur 1000)"},
      {{{1074, 2}}, u"00:00.74-00:01.01 (secteurs 1074-1075)"},
      {{{5500, 75}, {271000, 15}},
       u"01:00.00-01:01.00 (secteurs 5500-5574), 60:00.00-60:00.15 (secteurs 271000-271014)"},
  };
  for (const auto& [ranges, text] : cases) EXPECT_EQ(PlagesEnTemps({2, 1000, ranges}), text);
  // The sector count adds up the range lengths, 1 + 2 = 3, and the range count is the number of
  // entries, 2.
  EXPECT_EQ(LigneDegats({2, 1000, {{1000, 1}, {1074, 2}}}),
            u"Piste 2 : passages illisibles remplacés par du silence : 3 secteurs en 2 plages : "
            u"00:00.00-00:00.01 (secteur 1000), 00:00.74-00:01.01 (secteurs 1074-1075)");
  // The question joins its parts with \r\n, and one sector in one range takes the singular forms.
  EXPECT_EQ(QuestionEnvoiDegats({{2, 1000, {{1000, 1}}}}),
            u"Le CD n'a pas pu être lu entièrement : 1 secteur en 1 plage, passages illisibles "
            u"remplacés par du silence.\r\nPiste 2 : 00:00.00-00:00.01 (secteur 1000)\r\n"
            u"Envoyer quand même ces pistes vers Quavermill ?");
}

// Track 1's ranges start at sectors 0, 10, … 390 and track 2's at 3000, 3010, … 3060, each two
// sectors long. The default listing stops after ten ranges and names how many are left. kToutes
// lifts that limit for the report.
TEST(ReadDamageRules, TheLogTheStatusBarAndTheQuestionNameTheFirstTenRangesTheReportAll) {
  // 47 ranges of 2 sectors: 40 on track 1 (from sector 0), 7 on track 2 (from 3000).
  PisteEndommagee first{1, 0, {}};
  for (uint32_t i = 0; i < 40; ++i) first.plages.push_back({i * 10, 2});
  PisteEndommagee second{2, 3000, {}};
  for (uint32_t i = 0; i < 7; ++i) second.plages.push_back({3000 + i * 10, 2});
  const std::vector<PisteEndommagee> pistes = {first, second};

  // Ten of the 40 ranges are shown, the last at sectors 90-91, then "… et 30 autres". The range at
  // sector 100 must not appear.
  const std::u16string line = LigneDegats(first);
  EXPECT_NE(line.find(u"80 secteurs en 40 plages : 00:00.00-00:00.02 (secteurs 0-1), "), std::u16string::npos);
  EXPECT_NE(line.find(u"(secteurs 90-91) … et 30 autres"), std::u16string::npos);
  EXPECT_EQ(line.find(u"secteurs 100-101"), std::u16string::npos);
  const std::u16string all = LigneDegats(first, kToutes);
  EXPECT_NE(all.find(u"(secteurs 390-391)"), std::u16string::npos);
  EXPECT_EQ(all.find(u"autres"), std::u16string::npos);

  // The summary counts damaged tracks against the 12 given, adds up all 47 ranges and 94 sectors,
  // and prefixes each listed range with its track. Because the first ten ranges all lie on track
  // 1, the remaining 37 include all seven on track 2. Sector 90 is 90 frames, 1 s 15 frames, so it
  // prints as 00:01.15-00:01.17.
  const std::u16string status = ResumeDegats(pistes, 12);
  EXPECT_TRUE(status.starts_with(
      u"Rip terminé : 2 piste(s) sur 12 avec des passages illisibles remplacés par du silence : "
      u"94 secteurs en 47 plages : piste 1 00:00.00-00:00.02 (secteurs 0-1), piste 1 "));
  EXPECT_TRUE(status.ends_with(u"piste 1 00:01.15-00:01.17 (secteurs 90-91), … et 37 autres"));

  const std::u16string question = QuestionEnvoiDegats(pistes);
  EXPECT_NE(question.find(u"94 secteurs en 47 plages"), std::u16string::npos);
  EXPECT_NE(question.find(u"\r\nPiste 1 : 00:01.15-00:01.17 (secteurs 90-91)\r\n… et 37 autres\r\n"
                          u"Envoyer quand même"),
            std::u16string::npos);
  // The question also stops at ten ranges, so no line for track 2 is ever written.
  EXPECT_EQ(question.find(u"Piste 2"), std::u16string::npos);
}

// Emptying keeps every folder and every file whose name starts with a dot, and removes all other
// files at any depth. A symbolic link is removed as a link, whether it points to a folder, a file
// or nothing, and its target is never followed.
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
  // Links to a folder, to a file and to nothing: each goes as a link, its target stays.
  std::filesystem::create_directory_symlink(outside.path(), temp / "link");
  std::filesystem::create_symlink(outside / "precious", temp / "sub" / "file-link");
  std::filesystem::create_symlink(outside / "gone", temp / "dangling");

  // The call's result is judged only by what is left on disk afterwards.
  vider_repertoire(temp);

  EXPECT_EQ(test::FolderNames(temp), (std::vector<std::string>{".hidden", "sub"}));
  EXPECT_EQ(test::FolderNames(temp / "sub"), std::vector<std::string>{"deeper"});
  EXPECT_EQ(test::FolderNames(temp / "sub" / "deeper"), std::vector<std::string>{});
  EXPECT_EQ(test::ReadFile(temp / ".hidden"), "kept");
  EXPECT_EQ(test::FolderNames(outside.path()), std::vector<std::string>{"precious"});
  // The folder link "link" led to outside, so its file surviving shows the removal did not descend
  // through the link.
  EXPECT_EQ(test::ReadFile(outside / "precious"), "kept");  // no link was followed
  // A folder that does not exist is no error and leaves nothing to check.
  vider_repertoire(dir / "missing");                           // nothing to do, no error
}

// The version is read from the program's own ELF file. Every other input must give an empty
// string: a text file, a copy cut to 200 bytes, a copy with a false section table offset, a
// missing path, and an ELF library without the version note.
TEST(FileVersionRules, ReadsTheProgramsVersionAndNothingFromOtherFiles) {
  EXPECT_EQ(lire_version_fichier(test::BinPath("Qm_ripper")), test::kProgramVersion);

  TempDir dir;
  const std::string exe = test::ReadFile(test::BinPath("Qm_ripper"));
  test::WriteFile(dir / "text", "not an executable");
  test::WriteFile(dir / "cut", exe.substr(0, 200));  // the section table is past the end
  std::string lying = exe;
  // Bytes 0x28 to 0x2F of a 64-bit ELF header are e_shoff, the section header table offset.
  // Setting them all to 0xFF points far past the file's end.
  for (int i = 0; i < 8; ++i) lying[0x28 + i] = '\xff';  // section table offset far away
  test::WriteFile(dir / "lying", lying);
  for (const char* name : {"text", "cut", "lying", "missing"}) {
    EXPECT_EQ(lire_version_fichier(dir / name), "") << name;
  }
  // Another ELF file without the note (the engine library).
  EXPECT_EQ(lire_version_fichier(test::BinPath("libDiscGrab.so")), "");
}

// The instance name upper-cases ASCII letters only, so é stays as it is. A trailing slash in the
// folder does not give a doubled slash, so both spellings of one folder share a name.
TEST(InstanceRules, OneCopyPerProgramFolder) {
  EXPECT_EQ(NomInstance("/opt/ripper-é"), "Riz_oreredev/OPT/RIPPER-é/");
  EXPECT_EQ(NomInstance("/opt/ripper/"), "Riz_oreredev/OPT/RIPPER/");

  TempDir a;
  TempDir b;
  TempDir runtime;  // where the lock files go
  test::ScopedEnvironment environment;
  // Lock files go in XDG_RUNTIME_DIR, so each test gets its own empty runtime folder and copies
  // from other runs cannot interfere.
  environment.Set("XDG_RUNTIME_DIR", runtime.path().string());
  auto first = std::make_unique<InstanceLock>(a.path());
  EXPECT_FALSE(first->instance_deja_lancee());
  InstanceLock second(a.path());
  EXPECT_TRUE(second.instance_deja_lancee());
  InstanceLock other_folder(b.path());
  EXPECT_FALSE(other_folder.instance_deja_lancee());
  // Destroying the lock frees the folder, which is why a third lock on the same folder is again
  // the first copy.
  first.reset();  // the first copy ends: the folder is free again
  InstanceLock third(a.path());
  EXPECT_FALSE(third.instance_deja_lancee());
}

// Sends one datagram to the instance's channel, as any program of the machine could.
bool SendDatagram(const std::filesystem::path& socket_path, const std::string& bytes) {
  // The address is zeroed first, and strncpy copies at most sun_path less one byte, so the path
  // always ends with a NUL.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  // UniqueFd closes the socket when the function returns. The datagram socket is never bound, so
  // the sender has no address of its own.
  const UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  // MSG_DONTWAIT makes a full receive queue fail at once instead of blocking the test. Success
  // counts only when every byte was sent as one datagram.
  return sendto(fd.get(), bytes.data(), bytes.size(), MSG_DONTWAIT,
                reinterpret_cast<const sockaddr*>(&address),
                sizeof address) == static_cast<ssize_t>(bytes.size());
}

// The channel path lies directly in the runtime folder.
TEST(InstanceRules, ASecondCopyAsksTheFirstForItsWindowAndNothingElseCounts) {
  TempDir folder;
  TempDir runtime;
  test::ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", runtime.path().string());
  const std::filesystem::path channel = FichierCanalInstance(NomInstance(folder.path()));
  EXPECT_EQ(channel.parent_path(), runtime.path());
  {
    // A copy that died left its socket: the next copy takes the name over.
    CanalPremierPlan dead(channel);
    ASSERT_GE(dead.fd(), 0);
    // Moving the socket file away before the destructor runs keeps the file on disk. Once moved
    // back, it is a socket with no listener, the leftover of a copy that died.
    ASSERT_EQ(rename(channel.c_str(), (channel.string() + ".kept").c_str()), 0);
  }
  ASSERT_EQ(rename((channel.string() + ".kept").c_str(), channel.c_str()), 0);

  auto first = std::make_unique<InstanceLock>(folder.path());
  ASSERT_FALSE(first->instance_deja_lancee());
  // The first lock still gets a channel even though the stale socket file was at its path.
  ASSERT_GE(first->CanalFd(), 0);
  EXPECT_FALSE(first->DemandePremierPlanRecue());  // nothing asked yet

  InstanceLock second(folder.path());
  ASSERT_TRUE(second.instance_deja_lancee());
  // A second copy has no channel of its own (-1). It only sends the request to the first copy, and
  // the send succeeds.
  EXPECT_EQ(second.CanalFd(), -1);
  EXPECT_TRUE(second.DemanderPremierPlan());
  EXPECT_TRUE(first->DemandePremierPlanRecue());
  // Reading the flag takes the request, so a second read gives false until a new datagram comes.
  EXPECT_FALSE(first->DemandePremierPlanRecue());  // each request counts once

  // Other datagrams are read and dropped: a longer one, a shorter one, another word,
  // an empty one; a request behind them still counts.
  const std::string request = kDemandePremierPlan;
  // None of these datagrams counts: one with 70000 extra bytes, one missing its first byte, one of
  // the same length with other bytes, and an empty one. Only an exact match counts.
  for (const std::string& other : {request + std::string(70000, 'x'), request.substr(1),
                                   std::string(request.size(), 'x'), std::string()}) {
    ASSERT_TRUE(SendDatagram(channel, other));
  }
  EXPECT_FALSE(first->DemandePremierPlanRecue());
  // Text after the request and a five-byte prefix of it are also refused. This shows the
  // comparison is neither a prefix test nor a test on the first bytes alone.
  for (const std::string& other : {request + "x", request.substr(0, 5)}) {
    ASSERT_TRUE(SendDatagram(channel, other));
  }
  ASSERT_TRUE(SendDatagram(channel, request));
  EXPECT_TRUE(first->DemandePremierPlanRecue());

  first.reset();  // the first copy ends: its socket goes with it
  // symlink_status checks the path itself without following it, so even a dangling link would
  // count as still there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(channel)));
  // With the first copy gone, sending the request fails, since no one is listening.
  EXPECT_FALSE(second.DemanderPremierPlan());
}

TEST(InstanceRules, WithoutAUsableNameForItsSocketACopyRunsWithoutTheChannel) {
  TempDir folder;
  TempDir runtime;
  test::ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", runtime.path().string());
  // A plain file stands where the socket would go: it is left alone.
  const std::filesystem::path channel = FichierCanalInstance(NomInstance(folder.path()));
  // A regular file at the socket's path is neither replaced nor written. The lock still works and
  // only the channel is missing.
  test::WriteFile(channel, "not a socket");
  InstanceLock lock(folder.path());
  EXPECT_FALSE(lock.instance_deja_lancee());
  EXPECT_EQ(lock.CanalFd(), -1);
  EXPECT_FALSE(lock.DemandePremierPlanRecue());
  EXPECT_EQ(test::ReadFile(channel), "not a socket");

  // A runtime folder so deep that no socket name fits in it.
  const std::filesystem::path deep = runtime.path() / std::string(120, 'd');
  std::filesystem::create_directories(deep);
  environment.Set("XDG_RUNTIME_DIR", deep.string());
  TempDir other_folder;
  InstanceLock deep_lock(other_folder.path());
  EXPECT_FALSE(deep_lock.instance_deja_lancee());
  EXPECT_EQ(deep_lock.CanalFd(), -1);
}

// Sets (or, with nullptr, unsets) the environment variables of one case and puts the
// former values back at the end.
class EnvironmentCase {
 public:
  // Each variable's former value is recorded before it is changed. A name given a nullptr value is
  // unset rather than set.
  EnvironmentCase(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* former = std::getenv(name);
      // std::nullopt records that the variable was unset, so the destructor unsets it again
      // instead of setting it empty.
      former_.emplace_back(name, former != nullptr ? std::optional<std::string>(former) : std::nullopt);
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
  }
  // Values are restored in the order they were recorded, so the next case and later tests see the
  // environment as it was.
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
  // Expected folders for each case. An empty temporary folder counts as a build tree and keeps
  // everything beside the executable, while /usr/bin, /usr/local/bin and a folder that does not
  // exist do not. A non-empty QM_RIPPER_HOME takes over both folders, even over XDG values, and
  // its backslashes become slashes. An empty QM_RIPPER_HOME is ignored. A relative or empty XDG
  // value falls back on HOME/.config or HOME/.cache, with quavermill-ripper added.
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
    // SCOPED_TRACE tags each failure with the case's executable folder and QM_RIPPER_HOME, with
    // "-" when it is unset.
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
  // With no example file installed, the result is an empty path.
  EXPECT_EQ(CheminExempleConfig(program), std::filesystem::path());

  // QM_DOC_FROM_PROGRAM leads from the program folder to the documentation folder.
  // lexically_normal folds its ".." steps without touching the disk, which the ASSERT checks
  // against usr/share/doc/quavermill-ripper.
  const std::filesystem::path example =
      (program / QM_DOC_FROM_PROGRAM / "config.ini.example").lexically_normal();
  ASSERT_EQ(example, root / "usr" / "share" / "doc" / "quavermill-ripper" / "config.ini.example");
  std::filesystem::create_directories(example.parent_path());
  test::WriteFile(example, "[Param]\n");
  EXPECT_EQ(CheminExempleConfig(program), example);

  RipperState state;
  state.dossier_programme = "/home/op/.cache/quavermill-ripper";
  state.dossier_config = "/home/op/.config/quavermill-ripper";
  // The expected config.ini is named inside dossier_config, and the example path is decoded from
  // UTF-8, each on its own \r\n line after the base message.
  EXPECT_EQ(MessageAdresseManquante(state, CheminExempleConfig(program)),
            std::u16string(kNoServerAddressMessage) +
                u"\r\nFichier attendu : /home/op/.config/quavermill-ripper/config.ini"
                u"\r\nExemple commenté : " + text::DecodeUtf8(example.string()));
  // When the configuration folder is the program folder, the base message comes alone, even when
  // an example path is passed.
  state.dossier_config = state.dossier_programme;  // a build tree: the message alone
  EXPECT_EQ(MessageAdresseManquante(state, example), kNoServerAddressMessage);
}

// A config.ini that is there but gives no address says which file was read and why.
TEST(ProgramFolderRules, TheMissingAddressMessageNamesTheFileReadAndWhyItGaveNoAddress) {
  TempDir home;
  RipperState state;
  state.dossier_programme = state.dossier_config = home.path();
  const std::u16string file = u"\r\nFichier lu : " + text::DecodeUtf8(state.ConfigIni().string());
  // A key outside any [Param] section and an empty key inside [Param] are reported as two
  // different causes after the file's name.
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"adresse_serveur_qm=http://h\r\n",
       u" : il n'a pas de section [Param], où la clé adresse_serveur_qm est attendue."},
      {"[Param]\r\nadresse_serveur_qm=\r\n",
       u" : sa section [Param] n'a pas de clé adresse_serveur_qm remplie."},
  };
  for (const auto& [content, cause] : cases) {
    test::WriteFile(state.ConfigIni(), content);
    EXPECT_EQ(MessageAdresseManquante(state, {}), kNoServerAddressMessage + file + cause);
  }
  std::filesystem::remove(state.ConfigIni());
  // A folder where config.ini should be makes the read fail. Only the start of the message is
  // checked, since the system's reason follows in parentheses.
  std::filesystem::create_directory(state.ConfigIni());
  EXPECT_TRUE(MessageAdresseManquante(state, {})
                  .starts_with(kNoServerAddressMessage + file + u" : il ne peut pas être lu ("));
}

TEST(ProgramFolderRules, TheServerAddressIsWebOnlyAndLosesItsFinalSlash) {
  TempDir home;
  const std::filesystem::path config = home / "config.ini";
  test::WriteFile(config, "[Param]\r\nadresse_serveur_qm=http://quavermill.lan:8080//\r\n");
  // Every trailing slash is removed, both of "//", while the port stays.
  EXPECT_EQ(lire_config(config), "http://quavermill.lan:8080");
  for (const std::string address : {"http://h", "HTTPS://h"}) {
    EXPECT_EQ(AdresseServeurRefusee(address, config), std::nullopt) << address;
  }
  // Any other scheme, or no scheme at all, gives the same message naming the address, the key and
  // the file.
  for (const std::string address : {"ftp://h", "file:///srv/qm", "quavermill.lan"}) {
    EXPECT_EQ(AdresseServeurRefusee(address, config),
              u"L'adresse du serveur « " + text::DecodeUtf8(address) +
                  u" » (clé adresse_serveur_qm du fichier " + text::DecodeUtf8(config.string()) +
                  u") n'est pas une adresse web : elle doit commencer par http:// ou https://, "
                  u"par exemple http://quavermill.exemple.fr.")
        << address;
  }
}

// A folder is writable when a file can be written there; else the message names it
// and the cause.
TEST(ProgramFolderRules, AFolderThatCannotBeWrittenIsNamedWithTheCause) {
  TempDir home;
  // An empty result means the folder took a trial file. The folder must be empty again afterwards.
  EXPECT_EQ(DossierNonInscriptible(home.path(), kUsageDossierTemporaire), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "the trial file goes";
  // A plain file named Temp stands where the folder should be, so the message calls the folder
  // absent.
  test::WriteFile(home / "Temp", "");
  EXPECT_EQ(DossierNonInscriptible(home / "Temp", kUsageDossierTemporaire),
            u"Le dossier " + text::DecodeUtf8((home / "Temp").string()) +
                u" n'est pas accessible en écriture (dossier absent) : le rip y écrit les pistes "
                u"du disque.\r\nDonnez au Ripper le droit d'y écrire, ou choisissez un autre "
                u"dossier avec la variable QM_RIPPER_HOME.");
  // Root is not held back by permission bits, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  std::filesystem::permissions(home.path(), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
  const auto refused = DossierNonInscriptible(home.path(), kUsageDossierProgramme);
  // Rights are given back before the ASSERT, because an early return would otherwise leave a
  // folder the TempDir cannot remove.
  std::filesystem::permissions(home.path(), std::filesystem::perms::owner_all);
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find(u"(droits insuffisants)"), std::u16string::npos);
}

TEST(DiagnosticsRules, ThePasswordIgnoresTheCaseOfLettersAToZOnly) {
  // Only the letters A to Z are matched without regard to case.
  for (const std::u16string right : {u"violone57", u"VIOLONE57", u"vIoLoNe57"}) {
    EXPECT_TRUE(MotDePasseAccepte(right));
  }
  for (const std::u16string wrong : {u"", u"violone5", u"violone57 ", u"VİOLONE57", u"violone58"}) {
    EXPECT_FALSE(MotDePasseAccepte(wrong));
  }
}

TEST(CoverRules, FormatsByExtensionInAnyCaseAndTheAlbumSearchText) {
  // Only the last extension counts, in any case. A name that is only "png", with no dot, has no
  // format. "a.png.gif" has none either, since gif is not in the list.
  const std::vector<std::pair<const char*, const char*>> files = {
      {"cover.PNG", "png"}, {"a.Jpg", "jpeg"}, {"a.jpeg", "jpeg"}, {"a.TIF", "tiff"},
      {"a.tiff", "tiff"},   {"a.bmp", "bmp"},  {"a.ico", "ico"},   {"a.WMF", "wmf"},
      {"a.emf", "emf"},     {"notes.txt", ""}, {"png", ""},        {"a.png.gif", ""},
  };
  for (const auto& [file, format] : files) EXPECT_EQ(FormatSelonExtension(file), format) << file;

  cddb::Album album;
  // An empty album gives just the separator " - ".
  EXPECT_EQ(TexteRechercheAlbum(album), u" - ");
  album.artiste = u"A & B";
  album.nom_album = u"C&D";
  // Every & is removed and the spaces around it stay, so "A & B" becomes "A  B", with two spaces.
  EXPECT_EQ(TexteRechercheAlbum(album), u"A  B - CD");
}

TEST(CoverRules, APictureFileIsReadWholeAndABadOneIsAnErrorForTheOperator) {
  TempDir folder;
  // The string is built with an explicit length of 9, so the NUL byte inside it is written and
  // compared too.
  test::WriteFile(folder.path() / "a.png", std::string("\x89PNG\0data", 9));
  EXPECT_EQ(LireFichierImage(folder.path() / "a.png"), std::string("\x89PNG\0data", 9));
  EXPECT_THROW(LireFichierImage(folder.path() / "missing.png"), std::runtime_error);
  // One byte over kMaxCoverBytes is enough to be refused. resize_file pads the file with zero
  // bytes.
  std::filesystem::resize_file(folder.path() / "a.png", kMaxCoverBytes + 1);
  EXPECT_THROW(LireFichierImage(folder.path() / "a.png"), std::runtime_error);
  const catalogue::CancelSignal cancel;
  EXPECT_THROW(TelechargerImage("file:///etc/passwd", folder.path() / "config.ini", cancel),
               std::runtime_error);
}

}  // namespace
}  // namespace qm::workflow
