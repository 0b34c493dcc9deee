// The cover in the main window: a picture dropped on the left column (a file, or a
// picture dragged out of the search page) is shown in `imgCover` and kept as the
// send's cover file; the "Jaquette" page searches for the album's cover in a web
// view that is made the first time the page is needed, so that the window opens at once.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/window/CoverPicture.h"
#include "app/window/MainWindow.h"
#include "app/window/QtText.h"
#include "app/window/CoverBrowser.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/CoverArt.h"
#include "app/workflow/SendWorkflow.h"
#include "common/TextCodec.h"

namespace qm::window {
namespace {

constexpr int kCoverPage = 1;

bool OffersPicture(const QMimeData& data) { return data.hasUrls() || data.hasImage(); }

DepotImage CopyOf(const QMimeData& data) {
  return {data.urls(), data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage()};
}

}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Panel2) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::DragEnter) {
    auto* drag = static_cast<QDragEnterEvent*>(event);
    if (OffersPicture(*drag->mimeData())) drag->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    drop->acceptProposedAction();
    // Handled once the drag has ended: a picture may have to be fetched first, and the
    // drag's source (the search page) must not wait on that.
    QTimer::singleShot(0, this, [this, depot = CopyOf(*drop->mimeData())] {
      RunHandler([this, &depot] { traiter_depot_image(depot); });
    });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::traiter_depot_image(const DepotImage& depot) {
  // The cover file is read by a send and replaced by a scan: no drop while one runs.
  if (workflow::Occupe(Context())) return;
  const QList<QUrl>& urls = depot.urls;
  if (urls.size() >= 2) {
    dialogs_.ShowMessage(workflow::kOneImageOnlyMessage);
    return;
  }
  std::optional<CoverPicture> picture;
  if (urls.size() == 1 && urls.front().isLocalFile()) {
    const std::filesystem::path file = urls.front().toLocalFile().toStdString();
    const std::string format = workflow::FormatSelonExtension(file);
    if (!format.empty()) {
      picture = DecoderImage(QByteArray::fromStdString(workflow::LireFichierImage(file)), format);
    }
  } else if (!depot.image.isNull()) {
    picture = CoverPicture{depot.image, {}, {}};
  } else if (urls.size() == 1) {
    const std::string url = urls.front().toString(QUrl::FullyEncoded).toStdString();
    picture = DecoderImage(
        QByteArray::fromStdString(workflow::TelechargerImage(url, state_.ConfigIni(), cancel_)), {});
  }
  if (!picture) {
    dialogs_.ShowMessage(workflow::kFormatRefusedMessage);
    return;
  }
  const std::filesystem::path file = workflow::CheminJaquette(state_);
  if (!EcrireJaquette(*picture, file)) {
    throw std::runtime_error(text::EncodeUtf8(workflow::kCoverNotWrittenMessage) + file.string());
  }
  state_.jaquette_deposee = true;  // a cover found later for this disc must not replace it
  imgCover->setPixmap(QPixmap::fromImage(picture->image));
}

TForm1::Jaquette TForm1::PoserJaquette(const std::string& picture, const std::filesystem::path& file) {
  const std::optional<CoverPicture> decoded = DecoderImage(QByteArray::fromStdString(picture), {});
  if (!decoded) return Jaquette::kIllisible;
  if (!EcrireJaquette(*decoded, file)) return Jaquette::kNonEcrite;
  imgCover->setPixmap(QPixmap::fromImage(decoded->image));
  return Jaquette::kPosee;
}

CoverBrowser* TForm1::Navigateur() {
  if (WebBrowser1) return WebBrowser1.get();
  // The style's arrow looks through the icon theme and loads every picture format's
  // plugin: a cost the window's start does not pay for a page it does not show.
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  if (SansBacASablePourRoot()) ajouter_log(kSandboxOffLog);
  WebBrowser1 = CreerNavigateur(TabSheet2);
  if (!WebBrowser1) throw std::runtime_error("Le navigateur de recherche de jaquette n'a pas pu être chargé.");
  QWidget* placeholder = TabSheet2->findChild<QWidget*>(QStringLiteral("WebBrowser1"));
  delete TabSheet2->layout()->replaceWidget(placeholder, WebBrowser1->Widget());
  delete placeholder;
  WebBrowser1->Widget()->setObjectName(QStringLiteral("WebBrowser1"));
  return WebBrowser1.get();
}

void TForm1::Naviguer(const std::u16string& text) {
  const std::u16string address =
      text::DecodeUtf8(workflow::AdresseRechercheImage(state_.ConfigIni())) + text;
  Navigateur()->Load(QUrl(ToQString(address), QUrl::TolerantMode));
}

void TForm1::RechercherJaquetteAlbum() {
  Naviguer(workflow::TexteRechercheAlbum(state_.album_en_cours));
  Navigateur()->SetSilent(true);
}

void TForm1::btn_rechercher_jaquetteClick() {
  {
    // Showing the page here is not the operator's page change: one search only.
    const QSignalBlocker quiet(JvPageControl1);
    JvPageControl1->setCurrentIndex(kCoverPage);
  }
  RechercherJaquetteAlbum();
}

void TForm1::JvPageControl1Change(int index) {
  if (index == kCoverPage) RechercherJaquetteAlbum();
}

void TForm1::Edit1KeyPress() { Naviguer(ToU16(Edit1->text())); }

void TForm1::BitBtn1Click() { Navigateur()->Back(); }

}  // namespace qm::window
