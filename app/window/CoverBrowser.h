// The cover search browser. Qt WebEngine is heavy to load, so the program does not link
// it: the browser lives in the module libqm_cover_browser.so, loaded from the program's
// folder (then the normal library search) the first time the "Jaquette" page needs it.
#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

namespace qm::window {

class CoverBrowser {
 public:
  virtual ~CoverBrowser() = default;
  // The view, owned by the parent it was made with.
  virtual QWidget* Widget() = 0;
  virtual void Load(const QUrl& url) = 0;
  virtual void Back() = 0;
  // Silent: the pages shown can open no dialog of their own and write nothing out.
  virtual void SetSilent(bool silent) = 0;
};

// The browser, made as a child of `parent`; nullptr when the module cannot be loaded.
std::unique_ptr<CoverBrowser> CreerNavigateur(QWidget* parent);

// Chromium's sandbox refuses to run for root and would end the whole program: as root the
// web view is made without it (true, and the caller logs kSandboxOffLog); for any other
// user it stays on (false). Called before the first web view is made.
bool SansBacASablePourRoot();
inline constexpr char16_t kSandboxOffLog[] =
    u"Recherche de jaquette : le bac à sable du navigateur est désactivé, le programme tourne en tant que root.";

// The module's one export, by this name.
using CreateCoverBrowserFn = CoverBrowser* (*)(QWidget* parent);
inline constexpr char kCreateCoverBrowser[] = "qm_create_cover_browser";

}  // namespace qm::window
