// The real main window on a disc image, with the reference server on loopback as the
// catalogue, the freedb mirror and the gateway, a program folder of its own, and
// scripted dialogs. Buttons are clicked as an operator clicks them: the handler runs
// to its end, with the window's events pumped meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <QMimeData>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/support/ScriptedDialogs.h"
#include "app/window/MainWindow.h"
#include "tests/support/DiscImage.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace qm::test {

struct DiscSetup {
  std::string seconds = "3,2,2.5";  // qm_discimage --seconds
  std::string disc_id;              // filled: the CDDB disc id the audio layer computes
  std::string identification;       // filled: the whole CDDB query arguments
};

// The xmcd entry of an album for a disc id: "artist / album", a year, a genre and titles.
std::string XmcdEntry(const std::string& disc_id, const std::string& dtitle,
                      const std::vector<std::string>& titles);

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes config.ini into the program folder (every server on the reference server,
  // the AccurateRip database too unless `accuraterip` names another base).
  void WriteConfig(const std::string& extra = "", const std::string& accuraterip = "");
  // Makes the disc image and lists it as the only drive; returns the CDDB identification.
  // `more` are further options of qm_discimage (a data track: {"--data", "4"}).
  std::string InsertDisc(const std::string& seconds, const std::vector<std::string>& more = {});
  // Puts an xmcd entry on the reference server's freedb side.
  void PutXmcd(const std::string& category, const std::string& disc_id, const std::string& entry);
  // The MusicBrainz disc id of the inserted disc.
  std::string MusicBrainzDiscId() const;
  // Puts the web service's answer for a disc id, and a release's front cover.
  void PutDiscIdAnswer(const std::string& disc_id, const std::string& json);
  void PutCover(const std::string& mbid, const std::string& bytes);
  void StartServer(const std::string& seed, const std::filesystem::path& updates = {});

  // Creates and shows the window, and lets its first activation run.
  void OpenWindow();
  void Click(const char* name);
  template <class W>
  W* Find(const char* name) const {
    W* widget = window_->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Drops what `data` holds on the left column, as a drag from a file manager or a
  // web page does, and lets the window handle it.
  void DropOnColumn(QMimeData& data);
  void DropFiles(const std::vector<std::filesystem::path>& files);
  bool Enabled(const char* name) const { return Find<QWidget>(name)->isEnabled(); }
  bool Shown(const char* name) const { return Find<QWidget>(name)->isVisible(); }
  std::vector<std::u16string> LogLines() const;
  bool Logged(const std::u16string& text) const;
  // Runs `action` the first time `when` holds while the window pumps its events (for
  // modal dialogs and waits, which always pump).
  void WhenDuring(std::function<bool()> when, std::function<void()> action);
  // Runs `action` the first time the progress bar `bar` takes a value for which `when`
  // holds: inside the workflow's own update, so it lands at the same point every run.
  void WhenProgress(const char* bar, std::function<bool(int)> when, std::function<void()> action);
  // Runs `action` once track `row` of the send is tagged, as its upload is about to start.
  void WhenUploadStarts(int row, std::function<void()> action);
  void ProcessEvents();
  // Scans the inserted disc and rips it to its end; the send button is then enabled.
  void ScanAndRip();

  std::filesystem::path Temp() const { return home_.path() / "Temp"; }
  std::filesystem::path TrackFile(int n) const {
    return Temp() / ("Track" + std::to_string(n) + ".mp3");
  }

  TempDir system_temp_;  // the update check extracts its archive there, the locks live there
  TempDir home_;
  TempDir images_;
  TempDir xmcd_;
  TempDir musicbrainz_;  // discid/<id>.json, covers/<mbid>.jpg
  // QM_RIPPER_HOME, QM_RETRY_PAUSE_MS, TMPDIR and XDG_RUNTIME_DIR (the instance locks)
  // for the test, restored after it.
  ScopedEnvironment environment_;
  std::unique_ptr<ScopedCdImages> cd_images_;
  std::unique_ptr<RefServer> server_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<window::TForm1> window_;
};

// The stored albums of the reference server: name, availability and tracks.
struct StoredTrack {
  int num_piste = 0;
  std::string titre;
  std::filesystem::path fichier;  // absolute path of the stored copy
};
struct StoredAlbum {
  std::string id_album;
  std::string nom_album;
  bool disponible = false;
  std::string jaquette;
  std::vector<StoredTrack> pistes;
};
std::vector<StoredAlbum> StoredAlbums(const RefServer& server);

// The server's one album as "disponible|num:title|num:title" (or "non disponible|...").
std::string OneAlbumText(const RefServer& server);

}  // namespace qm::test
