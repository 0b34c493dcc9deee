#pragma once

namespace qm::window {

// Keeps the web engine from making folders of its own in the system's folders.
// Qt WebEngine looks for its locale files (one .pak per language) where Qt's
// translations lie, which is where Debian installs them: QTWEBENGINE_LOCALES_PATH
// names that folder for every process the engine starts. Its helper processes still
// make a "locales" folder beside their own program when there is none, which for
// the system's QtWebEngineProcess run as root is a folder in /usr/lib. The helper is
// therefore started from a copy in the user's cache folder (QTWEBENGINEPROCESS_PATH),
// beside which such a folder harms nothing. A folder or helper already named in the
// environment is kept; a copy that cannot be made leaves the system's helper in use.
void IndiquerLocalesDuMoteurWeb();

}  // namespace qm::window
