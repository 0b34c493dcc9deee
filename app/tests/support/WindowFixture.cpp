/*
 * Runs the real main window in a test. SetUp points the program's home, temporary and runtime
 * folders at folders made for each test. The Put and Write helpers fill the reference server's
 * freedb and MusicBrainz folders and config.ini before OpenWindow. StartServer must come before
 * WriteConfig, which reads the server's address, and InsertDisc before MusicBrainzDiscId. Clicks
 * and drops are real events followed by ProcessEvents, and the When helpers hook a timer or a
 * progress signal so a step lands inside a running handler.
 */
#include "app/tests/support/WindowFixture.h"

#include <pugixml.hpp>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <cstdlib>

#include "app/window/QtText.h"
#include "app/workflow/SendProgress.h"
#include "platform/audio.h"
#include "tests/support/ImageDrive.h"

namespace qm::test {

// Lines end in CRLF and titles are numbered from zero by position: {"A", "B"} gives TTITLE0=A and
// TTITLE1=B. Year and genre are the same for every entry.
std::string XmcdEntry(const std::string& disc_id, const std::string& dtitle,
                      const std::vector<std::string>& titles) {
  std::string entry = "# xmcd\r\n#\r\nDISCID=" + disc_id + "\r\nDTITLE=" + dtitle +
                      "\r\nDYEAR=1998\r\nDGENRE=Classical\r\n";
  for (size_t i = 0; i < titles.size(); ++i) {
    entry += "TTITLE" + std::to_string(i) + "=" + titles[i] + "\r\n";
  }
  return entry + "EXTD=\r\nPLAYORDER=\r\n";
}

// TMPDIR and XDG_RUNTIME_DIR share one folder, so the window's temporary files and instance locks
// stay out of the machine's own.
void WindowFixture::SetUp() {
  environment_.Set("QM_RIPPER_HOME", home_.path().string());
  environment_.Set("QM_RETRY_PAUSE_MS", "20");
  environment_.Set("TMPDIR", system_temp_.path().string());
  environment_.Set("XDG_RUNTIME_DIR", system_temp_.path().string());
}

// The window is destroyed first, while the server and image drives it was opened against still
// exist; the environment is restored last.
void WindowFixture::TearDown() {
  window_.reset();
  server_.reset();
  cd_images_.reset();
  environment_.Restore();
}

void WindowFixture::StartServer(const std::string& seed, const std::filesystem::path& updates) {
  server_ = std::make_unique<RefServer>(
      RefServerOptions{.xmcd_dir = xmcd_.path(), .updates_dir = updates, .seed = seed,
                       .musicbrainz_dir = musicbrainz_.path()});
}

// The MusicBrainz entry is host and port with no scheme, while the other servers get the full base
// URL. `extra` follows the final CRLF, so it starts on a line of its own.
void WindowFixture::WriteConfig(const std::string& extra, const std::string& accuraterip) {
  const std::string base = server_->BaseUrl();
  WriteFile(home_.path() / "config.ini",
            "[Param]\r\nadresse_serveur_qm=" + base + "\r\nserveur_freedb=" + base +
                "\r\nserveur_musicbrainz=127.0.0.1:" + std::to_string(server_->port()) +
                "\r\nserveur_accuraterip=" + (accuraterip.empty() ? base : accuraterip) +
                "\r\nserveur_musicbrainz_ws=" + base + "\r\nserveur_pochettes=" + base + "\r\n" +
                extra);
}

// The image maker gets --seconds, `seconds`, then `more`. The new drive list is built before the
// old one is released, and a null id from the audio layer becomes "".
std::string WindowFixture::InsertDisc(const std::string& seconds,
                                      const std::vector<std::string>& more) {
  std::vector<std::string> options = {"--seconds", seconds};
  options.insert(options.end(), more.begin(), more.end());
  const auto cue = MakeDiscImage(images_.path(), "disc", options);
  cd_images_ = std::make_unique<ScopedCdImages>(std::vector<std::filesystem::path>{cue});
  const char* id = BASS_CD_GetID(FirstImageDrive(), BASS_CDID_CDDB);
  return id != nullptr ? id : "";
}

void WindowFixture::PutXmcd(const std::string& category, const std::string& disc_id,
                            const std::string& entry) {
  std::filesystem::create_directories(xmcd_.path() / category);
  WriteFile(xmcd_.path() / category / disc_id, entry);
}

std::string WindowFixture::MusicBrainzDiscId() const {
  const char* id = BASS_CD_GetID(FirstImageDrive(), BASS_CDID_MUSICBRAINZ);
  return id != nullptr ? id : "";
}

void WindowFixture::PutDiscIdAnswer(const std::string& disc_id, const std::string& json) {
  std::filesystem::create_directories(musicbrainz_.path() / "discid");
  WriteFile(musicbrainz_.path() / "discid" / (disc_id + ".json"), json);
}

void WindowFixture::PutCover(const std::string& mbid, const std::string& bytes) {
  std::filesystem::create_directories(musicbrainz_.path() / "covers");
  WriteFile(musicbrainz_.path() / "covers" / (mbid + ".jpg"), bytes);
}

void WindowFixture::OpenWindow() {
  window_ = std::make_unique<window::TForm1>(dialogs_, home_.path(), BinPath("Qm_ripper"));
  window_->show();
  ProcessEvents();
}

// Events posted during one pass wait for the next, so five passes let a short chain of posted work
// finish.
void WindowFixture::ProcessEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void WindowFixture::Click(const char* name) { Find<QPushButton>(name)->click(); }

void WindowFixture::DropOnColumn(QMimeData& data) {
  QWidget* column = Find<QWidget>("Panel2");
  const QPoint centre = column->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(column, &enter);
  // A refused drag ends the method here, so no drop follows it.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(column, &drop);
  ProcessEvents();
}

void WindowFixture::DropFiles(const std::vector<std::filesystem::path>& files) {
  QList<QUrl> urls;
  for (const auto& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
  QMimeData data;
  data.setUrls(urls);
  DropOnColumn(data);
}

std::vector<std::u16string> WindowFixture::LogLines() const {
  std::vector<std::u16string> lines;
  const QString text = Find<QPlainTextEdit>("Memo_log")->toPlainText();
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // Each line is "<date> <time> - <message>"; the message is what workflows wrote.
    const qsizetype dash = line.indexOf(QStringLiteral(" - "));
    // Only the first " - " splits, so "d t - a - b" gives "a - b". A line without it is kept
    // whole, including the single empty line of an empty log.
    lines.push_back(window::ToU16(dash < 0 ? line : line.mid(dash + 3)));
  }
  return lines;
}

bool WindowFixture::Logged(const std::u16string& text) const {
  for (const auto& line : LogLines()) {
    if (line == text) return true;
  }
  return false;
}

// The zero-interval timer fires on every turn of any event loop, a modal dialog's included. It is
// owned by the window, so it goes with the window if `when` never holds.
void WindowFixture::WhenDuring(std::function<bool()> when, std::function<void()> action) {
  auto* timer = new QTimer(window_.get());
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, when, action] {
    if (!when()) return;
    // Stopped before `action`, so an action that runs its own loop cannot meet this check again.
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

void WindowFixture::WhenProgress(const char* bar, std::function<bool(int)> when,
                                 std::function<void()> action) {
  auto* progress = Find<QProgressBar>(bar);
  // The lambda holds its own connection so it can disconnect itself, and it does so before
  // `action`, so a value set by the action does not fire it twice.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(progress, &QProgressBar::valueChanged, progress,
                                 [connection, when, action](int value) {
                                   if (!when(value)) return;
                                   QObject::disconnect(*connection);
                                   action();
                                 });
}

void WindowFixture::WhenUploadStarts(int row, std::function<void()> action) {
  WhenProgress("ProgressBar3",
               [row](int value) { return value == workflow::SendProgress::Etiquetee(row); },
               std::move(action));
}

// A parse failure adds a test failure and yields no albums. Only disponible="1" counts as
// available, and each stored file is resolved against the server's data folder.
std::vector<StoredAlbum> StoredAlbums(const RefServer& server) {
  pugi::xml_document doc;
  const std::string xml = server.CatalogueXml();
  EXPECT_TRUE(doc.load_buffer(xml.data(), xml.size()));
  std::vector<StoredAlbum> albums;
  for (const auto& a : doc.child("albums").children("album")) {
    StoredAlbum album;
    album.id_album = a.attribute("id_album").value();
    album.nom_album = a.child_value("nom_album");
    album.disponible = std::string(a.attribute("disponible").value()) == "1";
    album.jaquette = a.attribute("jaquette").value();
    for (const auto& t : a.children("piste")) {
      album.pistes.push_back({t.attribute("num_piste").as_int(), t.child_value(),
                              server.DataDir() / t.attribute("fichier").value()});
    }
    albums.push_back(album);
  }
  return albums;
}

// Fails the test unless exactly one album is stored; with none the text is empty, with several the
// first is used. Example: tracks 1 "Intro" and 2 "Outro" give "disponible|1:Intro|2:Outro".
std::string OneAlbumText(const RefServer& server) {
  const std::vector<StoredAlbum> albums = StoredAlbums(server);
  EXPECT_EQ(albums.size(), 1u);
  if (albums.empty()) return {};
  std::string text = albums[0].disponible ? "disponible" : "non disponible";
  for (const StoredTrack& track : albums[0].pistes) {
    text += "|" + std::to_string(track.num_piste) + ":" + track.titre;
  }
  return text;
}

// A failed assertion ends the method, so rip is not clicked when the scan left it disabled.
void WindowFixture::ScanAndRip() {
  Click("btn_scanner_cd");
  ASSERT_TRUE(Enabled("btn_rip_cd"));
  Click("btn_rip_cd");
  ASSERT_TRUE(Enabled("Btn_envoi_piste"));
}

}  // namespace qm::test
