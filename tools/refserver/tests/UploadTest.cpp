// The upload pages over loopback: stored files, track counts, refusals, restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"
#include "tools/refserver/tests/HttpTestClient.h"
#include "tools/refserver/tests/RefServerTestUtil.h"

namespace qm::refserver::test {
namespace {

namespace fs = std::filesystem;
using qm::test::ReadFile;
using qm::test::RefServer;

// Seeds two albums: the first has identifier 77, which every upload names, and two tracks, so its
// count starts at 2; the second has none.
constexpr char kSeed[] = "album Rock & Roll\nid 77\ntrack Intro\ntrack Outro\nalbum Vide\n";

// Every byte value, and lines that look like the boundary without being it.
std::string AwkwardBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // After all 256 byte values come a line that starts like the delimiter but carries an extra X, a
  // bare "--" line and an empty line, then three NULs. A parser that stopped at any of them would
  // store other bytes than were sent.
  bytes += std::string("\r\n--") + kBoundary + "X\r\n--\r\n\r\n";
  bytes += std::string(3, '\0');
  return bytes;
}

std::vector<Field> TrackFields(const std::string& num, const std::string& title,
                               const std::string& bytes) {
  // The order is fixed because the tests below edit by index: [1] is id_album, 2 is num_piste and
  // [4] is the file.
  return {{"method", "post"},
          {"id_album", "77"},
          {"num_piste", num},
          {"filename", title},
          {"file", bytes, "Track" + num + ".mp3"}};
}

HttpReply PostTrack(const RefServer& server, const std::vector<Field>& fields) {
  return HttpPost(TrackUploadUrl(server), kMultipartType, MultipartBody(fields));
}

std::string NbPiste(const RefServer& server, const std::string& encoded_name) {
  const auto albums =
      ParseAlbumList(HttpGet(CatalogueUrl(server, "op=trouver_album&nom=" + encoded_name)).body);
  // Gives "?" when the search finds no album or several, so a wrong match cannot pass for a count.
  return albums.size() == 1 ? albums[0].nb_piste : "?";
}

std::vector<fs::path> StoredFiles(const RefServer& server) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(server.DataDir() / "albums"))
    if (e.is_regular_file()) files.push_back(e.path());
  // Entries left directly in tmp/ count too, so a leftover temporary file would break the
  // single-file checks.
  for (const auto& e : fs::directory_iterator(server.DataDir() / "tmp")) files.push_back(e.path());
  return files;
}

TEST(UploadTest, TrackIsStoredWithItsDecodedTitleAndRaisesTheTrackCount) {
  RefServer server({.seed = kSeed});
  const std::string bytes = AwkwardBytes();
  // Track 3 goes to an album seeded with two tracks, and its title is sent percent-encoded with
  // '+' for spaces.
  const HttpReply reply = PostTrack(server, TrackFields("3", "%C9t%E9+85+%2F+live", bytes));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "1");
  // After track 3 arrives, the album's count reads 3.
  EXPECT_EQ(NbPiste(server, "rock"), "3");

  const std::vector<fs::path> files = StoredFiles(server);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFile(files[0]), bytes);
  EXPECT_EQ(files[0].extension(), ".mp3");
  const std::string xml = server.CatalogueXml();
  // The title is stored decoded, as the expected element text shows.
  EXPECT_NE(xml.find(">Été 85 / live</piste>"), std::string::npos) << xml;

  // Sending the same track again replaces it: same count, one file, new bytes. A
  // control character in the title is kept, and shown as U+FFFD in XML.
  EXPECT_EQ(PostTrack(server, TrackFields("3", "Again%01", "new bytes")).body, "1");
  EXPECT_EQ(NbPiste(server, "rock"), "3");
  EXPECT_NE(server.CatalogueXml().find(">Again\xEF\xBF\xBD</piste>"), std::string::npos);
  const std::vector<fs::path> after = StoredFiles(server);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(ReadFile(after[0]), "new bytes");
}

TEST(UploadTest, CoverIsStoredAndReplaced) {
  RefServer server({.seed = kSeed});
  const auto post = [&](const std::string& bytes) {
    // Returns only the reply body, which is "1" when the cover is taken.
    return HttpPost(CoverUploadUrl(server), kMultipartType,
                    MultipartBody({{"method", "post"},
                                   {"id_album", "77"},
                                   {"file", bytes, "jaquette.jpg"}}))
        .body;
  };
  EXPECT_EQ(post("first picture"), "1");
  EXPECT_EQ(post("\xFF\xD8 second picture"), "1");
  const std::vector<fs::path> files = StoredFiles(server);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFile(files[0]), "\xFF\xD8 second picture");
  EXPECT_EQ(files[0].extension(), ".jpg");
  // The catalogue's jaquette attribute holds the stored file's path relative to the data folder,
  // so it follows the replacement.
  EXPECT_NE(server.CatalogueXml().find("jaquette=\"" +
                                       fs::relative(files[0], server.DataDir()).string() + "\""),
            std::string::npos);
}

TEST(UploadTest, StoredFilesKeepOnlyTheExtensionsTheCatalogueStores) {
  RefServer server({.seed = kSeed});
  const struct {
    bool cover;
    const char* name;
    const char* stored;
  } cases[] = {
      {false, "Track03.mp3", ".mp3"},  {false, "TRACK03.MP3", ".mp3"},
      {false, "shell.php", ".mp3"},    {false, "setup.exe", ".mp3"},
      {false, "no extension", ".mp3"}, {false, "trailing.", ".mp3"},
      {false, "cover.jpg", ".mp3"},    {false, "a.mp3.php", ".mp3"},
      {true, "jaquette.jpg", ".jpg"},  {true, "scan.JPEG", ".jpeg"},
      {true, "scan.png", ".png"},      {true, "scan.gif", ".gif"},
      {true, "scan.bmp", ".bmp"},      {true, "scan.php", ".jpg"},
      {true, "scan.exe", ".jpg"},      {true, "scan", ".jpg"},
      {true, "scan.jpg.html", ".jpg"}, {true, "track.mp3", ".jpg"},
  };
  for (const auto& c : cases) {
    const std::vector<Field> fields =
        c.cover ? std::vector<Field>{{"id_album", "77"}, {"file", "bytes", c.name}}
                : std::vector<Field>{{"id_album", "77"},
                                     {"num_piste", "1"},
                                     {"filename", "T"},
                                     {"file", "bytes", c.name}};
    ASSERT_EQ(HttpPost(c.cover ? CoverUploadUrl(server) : TrackUploadUrl(server), kMultipartType,
                       MultipartBody(fields))
                  .body,
              "1")
        << c.name;
    const std::vector<fs::path> files = StoredFiles(server);
    // Earlier cases leave their files behind, so the file for this case is picked out by its
    // "jaquette" or "piste" prefix.
    const auto stored = std::find_if(files.begin(), files.end(), [&](const fs::path& f) {
      return f.filename().string().starts_with(c.cover ? "jaquette" : "piste");
    });
    ASSERT_NE(stored, files.end()) << c.name;
    EXPECT_EQ(stored->extension(), c.stored) << c.name;
  }
}

TEST(UploadTest, ALargeUploadIsStoredWholeWhileTheLogKeepsOnlyItsStart) {
  RefServer server({.seed = kSeed});
  // 3 MiB, three times the log's 1 MiB cut.
  std::string bytes(3 << 20, '\0');
  // i*7/5 makes a sequence that does not repeat on short periods (for i = 5 the byte is 7), so a
  // block stored out of place would change the file.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 / 5);
  const std::string body = MultipartBody(TrackFields("3", "Long", bytes));
  EXPECT_EQ(HttpPost(TrackUploadUrl(server), kMultipartType, body).body, "1");
  const std::vector<fs::path> files = StoredFiles(server);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(ReadFile(files[0]) == bytes);

  const auto log = server.Requests();
  ASSERT_EQ(log.size(), 1u);
  // The log records the full length but keeps only the first 1 MiB of the body, and that part is
  // an exact prefix.
  EXPECT_EQ(log[0].full_body_length, body.size());
  EXPECT_EQ(log[0].body.size(), size_t{1} << 20);
  EXPECT_TRUE(body.starts_with(log[0].body));

  // A body of that size for a page that takes a form is refused.
  const HttpReply form =
      HttpPostForm(server.BaseUrl() + "/quavermill_backoffice/audio_edit_album.php",
                   "nom_album=" + std::string(2 << 20, 'a'));
  // A 2 MiB form value may be refused with 400 or 413 or the connection may drop; in no case does
  // its text reach the catalogue.
  EXPECT_TRUE(!form.answered || form.status == 400 || form.status == 413) << form.status;
  EXPECT_EQ(server.CatalogueXml().find(std::string(1000, 'a')), std::string::npos);
}

TEST(UploadTest, MalformedOrMisdirectedUploadIsRefusedAndNothingIsStored) {
  RefServer server({.seed = kSeed});
  const std::string good = MultipartBody(TrackFields("3", "Titre", "data"));
  // Each variant breaks one thing in the good fields: an album that does not exist, a file part
  // with no file name, id_album sent twice, num_piste removed, or an identifier 65 characters
  // long.
  std::vector<Field> unknown_album = TrackFields("3", "Titre", "data");
  unknown_album[1].value = "78";
  std::vector<Field> file_without_name = TrackFields("3", "Titre", "data");
  file_without_name[4].filename.reset();
  std::vector<Field> twice = TrackFields("3", "Titre", "data");
  twice.push_back({"id_album", "77"});
  std::vector<Field> missing = TrackFields("3", "Titre", "data");
  missing.erase(missing.begin() + 2);
  std::vector<Field> long_id = TrackFields("3", "Titre", "data");
  long_id[1].value = std::string(65, '7');

  const struct {
    const char* what;
    std::string content_type;
    std::string body;
    std::string reply;
  } cases[] = {
      {"truncated body", kMultipartType, good.substr(0, good.size() - 30),
       "Requ\xEAte mal form\xE9" "e : corps tronqu\xE9"},
      {"no closing delimiter", kMultipartType, good.substr(0, good.find(std::string("--") + kBoundary + "--")),
       "Requ\xEAte mal form\xE9" "e : corps tronqu\xE9"},
      {"not multipart", "application/x-www-form-urlencoded", "id_album=77",
       "Requ\xEAte mal form\xE9" "e : ce n'est pas un formulaire multipart"},
      {"other boundary", "multipart/form-data; boundary=abc", good,
       "Requ\xEAte mal form\xE9" "e : d\xE9limiteur absent"},
      {"unknown album", kMultipartType, MultipartBody(unknown_album), "Album inconnu : 78"},
      {"missing num_piste", kMultipartType, MultipartBody(missing),
       "Requ\xEAte mal form\xE9" "e : champ num_piste absent"},
      {"duplicate field", kMultipartType, MultipartBody(twice),
       "Requ\xEAte mal form\xE9" "e : champ id_album en double"},
      {"file field without a file name", kMultipartType, MultipartBody(file_without_name),
       "Requ\xEAte mal form\xE9" "e : le champ file n'est pas un fichier"},
      {"track 0", kMultipartType, MultipartBody(TrackFields("0", "T", "d")),
       "Requ\xEAte mal form\xE9" "e : num_piste invalide"},
      {"track 1000", kMultipartType, MultipartBody(TrackFields("1000", "T", "d")),
       "Requ\xEAte mal form\xE9" "e : num_piste invalide"},
      {"track +3", kMultipartType, MultipartBody(TrackFields("+3", "T", "d")),
       "Requ\xEAte mal form\xE9" "e : num_piste invalide"},
      {"title not URL-encoded", kMultipartType, MultipartBody(TrackFields("3", "100%", "d")),
       "Requ\xEAte mal form\xE9" "e : filename mal encod\xE9"},
      {"title too long", kMultipartType,
       MultipartBody(TrackFields("3", std::string(1000, 'a') + "%E9", "d")),
       "Requ\xEAte mal form\xE9" "e : filename trop long"},
      {"identifier too long", kMultipartType, MultipartBody(long_id),
       "Album inconnu : identifiant trop long"},
  };
  // Each refusal is still HTTP 200; the reason comes back as the body text, and the upload client
  // tells it apart from the "1" of success.
  for (const auto& c : cases) {
    const HttpReply reply = HttpPost(TrackUploadUrl(server), c.content_type, c.body);
    EXPECT_EQ(reply.status, 200) << c.what;
    EXPECT_EQ(reply.body, c.reply) << c.what;
  }
  // Nothing is stored by any case, and the count stays at the seed's 2.
  EXPECT_TRUE(StoredFiles(server).empty());
  EXPECT_EQ(NbPiste(server, "rock"), "2");
}

TEST(UploadTest, RestartKeepsAlbumsTracksAndFilesAndIgnoresTheSeed) {
  qm::test::TempDir data;
  {
    // The first server lives in its own block, so it has stopped before the second one opens the
    // same folder.
    RefServer first({.data_dir = data.path(), .seed = kSeed});
    ASSERT_EQ(PostTrack(first, TrackFields("3", "Trois", "bytes of three")).body, "1");
    // Marks album 77 available, which the restarted catalogue must still show.
    ASSERT_EQ(HttpGet(CatalogueUrl(first, "op=rendre_dispo_album&idAlbum=77")).body, "1");
    // Stop returns the process's exit status, 0 for a clean stop.
    EXPECT_EQ(first.Stop(), 0);
  }
  // The catalogue already exists, so this seed is not applied.
  RefServer second({.data_dir = data.path(), .seed = "album Nouveau\n"});
  EXPECT_EQ(NbPiste(second, "rock"), "3");
  EXPECT_EQ(NbPiste(second, "nouveau"), "?");  // the seed only fills a new catalogue
  const std::vector<fs::path> files = StoredFiles(second);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFile(files[0]), "bytes of three");
  EXPECT_NE(second.CatalogueXml().find("id_album=\"77\" disponible=\"1\""), std::string::npos);
}

TEST(UploadTest, FilesNoRecordRefersToAreRemovedAtStartAndRecordedOnesKept) {
  qm::test::TempDir data;
  {
    RefServer first({.data_dir = data.path(), .seed = kSeed});
    ASSERT_EQ(PostTrack(first, TrackFields("3", "Trois", "bytes of three")).body, "1");
    ASSERT_EQ(HttpPost(CoverUploadUrl(first), kMultipartType,
                       MultipartBody({{"id_album", "77"}, {"file", "picture", "jaquette.jpg"}}))
                  .body,
              "1");
    EXPECT_EQ(first.Stop(), 0);
  }
  std::vector<fs::path> recorded;
  for (const auto& e : fs::recursive_directory_iterator(data.path() / "albums"))
    if (e.is_regular_file()) recorded.push_back(e.path());
  // Two recorded files, the track and the cover, both in album 77's folder.
  ASSERT_EQ(recorded.size(), 2u);
  // What a stop leaves: a stored file not yet recorded, a replaced one not yet
  // removed, in the album's folder, in another folder and deeper down.
  const fs::path album = recorded[0].parent_path();
  // Files named like stored ones but absent from the catalogue: one in the album's folder, one in
  // a folder for an album that does not exist, and one a level deeper.
  const std::vector<fs::path> orphans = {
      album / "piste-003-0123456789abcdef.mp3", album / "jaquette-fedcba9876543210.jpg",
      data.path() / "albums" / "999" / "piste-001-00.mp3", album / "deeper" / "piste-002-11.mp3"};
  for (const fs::path& orphan : orphans) {
    fs::create_directories(orphan.parent_path());
    qm::test::WriteFile(orphan, "orphan");
  }

  RefServer second({.data_dir = data.path()});
  // Every orphan is gone after the start, while the recorded files stay as they were.
  for (const fs::path& orphan : orphans) EXPECT_FALSE(fs::exists(orphan)) << orphan;
  std::vector<fs::path> kept = StoredFiles(second);
  // Both lists are sorted because directory iteration order is unspecified.
  std::sort(kept.begin(), kept.end());
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ(kept, recorded);
  const std::string xml = second.CatalogueXml();
  for (const fs::path& file : recorded)
    EXPECT_NE(xml.find("\"" + fs::relative(file, data.path()).string() + "\""), std::string::npos);
}

}  // namespace
}  // namespace qm::refserver::test
