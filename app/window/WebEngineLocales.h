#pragma once

namespace qm::window {

// Qt WebEngine looks for its locale files (one .pak per language) where Qt's
// translations lie, which is where Debian installs them; but whichever of its
// processes does not get that folder falls back to a "locales" folder beside
// QtWebEngineProcess and makes it when it is missing: a folder of the system, made by
// a program the operator runs. Naming Qt's folder in QTWEBENGINE_LOCALES_PATH before
// the web engine starts gives it to every process the engine starts. A folder already
// named there is kept.
void IndiquerLocalesDuMoteurWeb();

}  // namespace qm::window
