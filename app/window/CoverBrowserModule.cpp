// libqm_cover_browser.so: the cover search browser over Qt WebEngine, behind the small
// CoverBrowser interface, so that only this module links Qt WebEngine.
#include <QWebEngineView>

#include "app/window/CoverBrowser.h"
#include "app/window/SilentPage.h"

namespace qm::window {
namespace {

class WebEngineBrowser final : public CoverBrowser {
 public:
  explicit WebEngineBrowser(QWidget* parent) : view_(new QWebEngineView(parent)) {
    page_ = new SilentPage(view_);
    view_->setPage(page_);
  }

  QWidget* Widget() override { return view_; }
  void Load(const QUrl& url) override { view_->load(url); }
  void Back() override { view_->back(); }
  void SetSilent(bool silent) override { page_->SetSilent(silent); }

 private:
  QWebEngineView* view_;
  SilentPage* page_;
};

}  // namespace
}  // namespace qm::window

extern "C" __attribute__((visibility("default"))) qm::window::CoverBrowser* qm_create_cover_browser(
    QWidget* parent) {
  return new qm::window::WebEngineBrowser(parent);
}
