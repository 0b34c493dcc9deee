// What the cover search shows when its page cannot be loaded (server unreachable, name
// unknown, no network): a French page of the program's own, naming the address and the
// cause, in place of the web engine's English error page.
#pragma once

#include <QString>
#include <QUrl>

namespace qm::window {

inline constexpr char kTitrePageErreurJaquette[] = "Recherche de jaquette impossible";

// The cause, in words, of the web engine's network error `code` (Chromium's net::
// codes); its own text `engine_text` for the others.
inline QString CauseErreurReseau(int code, const QString& engine_text) {
  switch (code) {
    case -102:  // ERR_CONNECTION_REFUSED
      return QStringLiteral("le serveur refuse la connexion");
    case -105:  // ERR_NAME_NOT_RESOLVED
      return QStringLiteral("le nom du serveur est inconnu");
    case -106:  // ERR_INTERNET_DISCONNECTED
      return QStringLiteral("l'ordinateur n'est pas connecté au réseau");
    case -7:    // ERR_TIMED_OUT
    case -118:  // ERR_CONNECTION_TIMED_OUT
      return QStringLiteral("le serveur ne répond pas");
    case -109:  // ERR_ADDRESS_UNREACHABLE
      return QStringLiteral("le serveur est injoignable");
    default:
      return QStringLiteral("erreur %1 (%2)").arg(code).arg(engine_text);
  }
}

inline QString PageErreurJaquette(const QUrl& url, const QString& cause) {
  return QStringLiteral(
             "<!DOCTYPE html><html lang=\"fr\"><head><meta "
             "charset=\"utf-8\"><title>%1</title></head>"
             "<body style=\"font-family: sans-serif; margin: 2em;\"><h2>%1</h2>"
             "<p>La page de recherche de jaquette n'a pas pu être chargée : %2.</p>"
             "<p>Adresse : %3</p>"
             "<p>Vérifiez la connexion au réseau et le réglage url_recherche_image de config.ini, "
             "puis cliquez sur « Rechercher la jaquette » ou appuyez sur Entrée dans la zone de "
             "recherche. Une image peut aussi être glissée ici depuis un "
             "fichier.</p></body></html>")
      .arg(QString::fromUtf8(kTitrePageErreurJaquette), cause.toHtmlEscaped(),
           url.toDisplayString().toHtmlEscaped());
}

}  // namespace qm::window
