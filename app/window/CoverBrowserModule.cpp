// libqm_cover_browser.so: the cover search browser over Qt WebEngine, behind the small
// CoverBrowser interface, so that only this module links Qt WebEngine.
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/window/CoverBrowser.h"
#include "app/window/CoverErrorPage.h"
#include "app/window/SilentPage.h"

namespace qm::window {
namespace {

class WebEngineBrowser final : public CoverBrowser {
 public:
  explicit WebEngineBrowser(QWidget* parent) : view_(new QWebEngineView(parent)) {
    page_ = new SilentPage(view_);
    view_->setPage(page_);
    page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    QObject::connect(page_, &QWebEnginePage::loadingChanged, page_,
                     [page = page_](const QWebEngineLoadingInfo& info) { OnLoading(*page, info); });
  }

  QWidget* Widget() override { return view_; }
  void Load(const QUrl& url) override { view_->load(url); }
  void Back() override { view_->back(); }
  void SetSilent(bool silent) override { page_->SetSilent(silent); }

 private:
  // A page that could not be reached shows the program's own French page. A load
  // replaced by the next one is not a failure, and a server's own error page (an HTTP
  // status) is shown as it is.
  static void OnLoading(QWebEnginePage& page, const QWebEngineLoadingInfo& info) {
    constexpr int kAborted = -3;  // ERR_ABORTED
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.errorCode() == kAborted ||
        info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
      return;
    }
    page.setHtml(
        PageErreurJaquette(info.url(), CauseErreurReseau(info.errorCode(), info.errorString())));
  }

  QWebEngineView* view_;
  SilentPage* page_;
};

}  // namespace
}  // namespace qm::window

extern "C" __attribute__((visibility("default"))) qm::window::CoverBrowser* qm_create_cover_browser(
    QWidget* parent) {
  return new qm::window::WebEngineBrowser(parent);
}
