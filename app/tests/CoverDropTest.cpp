// Pictures dropped on the left column: files of every kind, several at once, and a
// picture dragged out of a web page (an address to fetch, or the picture itself);
// each accepted picture is shown and becomes the send's cover file.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMimeData>

#include "app/tests/support/WindowFixture.h"
#include "app/workflow/CoverArt.h"

namespace qm::test {
namespace {

// Saves the image into an in-memory buffer in the named format and returns those bytes. A format
// the image writers cannot produce fails the EXPECT and leaves the returned bytes empty.
QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// A picture of one pixel in GIF, a format that the picture loader reads but a drop
// does not accept.
constexpr char kGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00"
    "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";

// ARGB32 keeps an alpha channel, so a fill with Qt::transparent stays transparent until the drop
// puts it on white.
QImage Picture(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

class CoverDropTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    InsertDisc("1");
    StartServer("album Les Quatre Saisons\n", updates_.path());
    WriteConfig();
    OpenWindow();
  }

  // Writes each dropped file into the test's own files_ folder and returns its path for DropFiles.
  // A path that is never made, as gone.png below, stands for an unreadable file.
  std::filesystem::path Make(const std::string& name, const QByteArray& bytes) {
    const std::filesystem::path path = files_.path() / name;
    WriteFile(path, bytes.toStdString());
    return path;
  }

  // Reads the picture back from the imgCover label. It gives a null image while nothing has been
  // shown, which the several-files test relies on.
  QImage Shown() const { return Find<QLabel>("imgCover")->pixmap().toImage(); }
  std::filesystem::path CoverFile() const { return Temp() / "jaquette.jpg"; }
  QImage CoverFileImage() const {
    // Decoding is forced to JPG, so a cover file written in any other format reads back as a null
    // image.
    return QImage(QString::fromStdString(CoverFile().string()), "JPG");
  }

  TempDir files_;
  // The folder the reference server serves, so a file written here as "cover" is fetched at
  // /up_qm/ripper/cover.
  TempDir updates_;
};

TEST_F(CoverDropTest, OnePictureInUpperCaseExtensionIsShownStretchedAndBecomesTheCoverFile) {
  DropFiles({Make("cover.PNG", Encoded(Picture(40, 20, Qt::red), "PNG"))});
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Shown().size(), QSize(40, 20));
  auto* label = Find<QLabel>("imgCover");
  // The label keeps its 179 by 179 size and scales its contents, so the 40 by 20 picture is
  // stretched to fill it while Shown() still reports the picture's own size.
  EXPECT_EQ(label->size(), QSize(179, 179));
  EXPECT_TRUE(label->hasScaledContents());
  // A PNG becomes a JPEG cover file of the same picture.
  const QImage cover = CoverFileImage();
  ASSERT_FALSE(cover.isNull());
  EXPECT_EQ(cover.size(), QSize(40, 20));
  // JPEG is lossy, so the checks use margins: red must stay above 240 and green below 20 rather
  // than exactly 255 and 0.
  EXPECT_GT(qRed(cover.pixel(20, 10)), 240);
  EXPECT_LT(qGreen(cover.pixel(20, 10)), 20);
}

TEST_F(CoverDropTest, AJpegIsKeptByteForByteAndATransparentPictureLiesOnWhite) {
  // Converting to RGB32 drops the alpha channel before encoding. The resulting JPEG must then
  // reach the cover file unchanged.
  const QByteArray jpeg = Encoded(Picture(8, 8, Qt::blue).convertToFormat(QImage::Format_RGB32), "JPG");
  DropFiles({Make("scan.jpeg", jpeg)});
  EXPECT_EQ(ReadFile(CoverFile()), jpeg.toStdString());

  DropFiles({Make("clear.png", Encoded(Picture(8, 8, Qt::transparent), "PNG"))});
  EXPECT_EQ(CoverFileImage().pixelColor(4, 4).lightness(), 255);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(CoverDropTest, WhatIsNotAnAcceptedPictureIsRefusedAndThePreviousCoverStays) {
  DropFiles({Make("first.png", Encoded(Picture(10, 10, Qt::green), "PNG"))});
  const std::string cover = ReadFile(CoverFile());
  // Each of these must be refused: plain text, text under a .png name, a GIF, and PNG bytes under
  // a .bmp name, which is read as BMP and fails.
  const std::vector<std::filesystem::path> refused = {
      Make("notes.txt", "just words"),
      Make("fake.png", "just words"),
      Make("real.gif", QByteArray(kGif, sizeof kGif - 1)),
      Make("wrong.bmp", Encoded(Picture(10, 10, Qt::red), "PNG")),  // read as its extension says
  };
  for (const auto& file : refused) {
    SCOPED_TRACE(file.filename().string());
    // Clearing the messages before each drop means each file must produce exactly one refusal on
    // its own.
    dialogs_.messages.clear();
    DropFiles({file});
    EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::kFormatRefusedMessage});
    // The 10 by 10 picture from first.png is still shown, and its cover bytes are kept.
    EXPECT_EQ(Shown().size(), QSize(10, 10));
    EXPECT_EQ(ReadFile(CoverFile()), cover);
  }
}

TEST_F(CoverDropTest, SeveralFilesAtOnceAreRefusedAndAnUnreadableFileIsReported) {
  const QByteArray png = Encoded(Picture(10, 10, Qt::red), "PNG");
  DropFiles({Make("a.png", png), Make("b.png", png), Make("c.png", png)});
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::kOneImageOnlyMessage});
  EXPECT_TRUE(Shown().isNull());
  EXPECT_FALSE(std::filesystem::exists(CoverFile()));

  dialogs_.messages.clear();
  DropFiles({files_.path() / "gone.png"});
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_NE(dialogs_.messages[0].find(u"gone.png"), std::u16string::npos);
  EXPECT_FALSE(std::filesystem::exists(CoverFile()));
}

TEST_F(CoverDropTest, APictureDraggedFromAWebPageIsFetchedOrTakenAsItComes) {
  // The search page offers the picture's address: it is fetched and checked.
  const QByteArray jpeg = Encoded(Picture(12, 6, Qt::yellow).convertToFormat(QImage::Format_RGB32), "JPG");
  WriteFile(updates_.path() / "cover", jpeg.toStdString());
  WriteFile(updates_.path() / "page.html", "<html>not a picture</html>");
  QMimeData fetched;
  // Only an address is offered here, so the window has to fetch it from the server before checking
  // it.
  fetched.setUrls({QUrl(QString::fromStdString(server_->BaseUrl() + "/up_qm/ripper/cover"))});
  DropOnColumn(fetched);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Shown().size(), QSize(12, 6));
  EXPECT_EQ(ReadFile(CoverFile()), jpeg.toStdString());

  QMimeData not_a_picture;
  not_a_picture.setUrls({QUrl(QString::fromStdString(server_->BaseUrl() + "/up_qm/ripper/page.html"))});
  DropOnColumn(not_a_picture);
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::kFormatRefusedMessage});
  EXPECT_EQ(ReadFile(CoverFile()), jpeg.toStdString());

  // The page offers the picture itself (with an address that is no file to fetch).
  QMimeData pixels;
  // A data: address names no file, so the picture must be taken from the image data set on the
  // next line.
  pixels.setUrls({QUrl(QStringLiteral("data:image/png;base64,AAAA"))});
  pixels.setImageData(Picture(30, 30, Qt::magenta));
  DropOnColumn(pixels);
  EXPECT_EQ(Shown().size(), QSize(30, 30));
  EXPECT_EQ(CoverFileImage().size(), QSize(30, 30));

  // The earlier refusal is cleared so that only the message about the missing file is counted.
  dialogs_.messages.clear();
  QMimeData missing;
  missing.setUrls({QUrl(QString::fromStdString(server_->BaseUrl() + "/up_qm/ripper/none.jpg"))});
  DropOnColumn(missing);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_NE(dialogs_.messages[0].find(u"none.jpg"), std::u16string::npos);
}

}  // namespace
}  // namespace qm::test
