/*
 * Builds each request URL from the stored base URL plus the page's operation name, sends it
 * through the shared Transport, and turns the reply into albums, barcodes or an availability
 * answer. Search and barcode replies go through ParseAlbumList or ParseBarcodeList, so a reply
 * that is not XML throws. Results reach the window only through the controls and message ports
 * passed in by the caller. The transport and the base URL are the only state kept between calls.
 */
#include "app/catalogue/CatalogueQueries.h"

#include "app/catalogue/CatalogueReplies.h"
#include "app/catalogue/WireText.h"
#include "common/TextCodec.h"
#include "common/TextRules.h"

namespace qm::catalogue {
namespace {

// The characters of a refusal shown to the operator.
constexpr size_t kLongueurReponseMontree = 200;

// Rejects a negative index (such as -1 when nothing is selected) before the cast to size_t, so the
// cast cannot wrap it into a huge value.
bool IsValidIndex(int index, const TabAlbumQM& albums) {
  return index >= 0 && static_cast<size_t>(index) < albums.size();
}

}  // namespace

CatalogueQueries::CatalogueQueries(Transport& transport, std::string var_url_serveur)
    : transport_(transport), var_url_serveur_(std::move(var_url_serveur)) {}

std::string AdresseOperation(const std::string& var_url_serveur, const char* operation) {
  return var_url_serveur + "/application/ripper/audio_fonction_ripper.php?op=" + encoder_url(operation);
}

std::string CatalogueQueries::OperationUrl(const char* operation) const {
  return AdresseOperation(var_url_serveur_, operation);
}

void CatalogueQueries::rechercher_album_serveur(const std::u16string& nom,
                                                TabAlbumQM& tableau_album, SearchControls& controls,
                                                MessageBoxes& messages) {
  tableau_album.clear();
  // The name is first turned into Windows-1252 bytes, then percent-encoded for the query string.
  const std::u16string reply = transport_.requete_serveur(
      OperationUrl("trouver_album") + "&nom=" + encoder_url(text::EncodeWindows1252(nom)));
  tableau_album = ParseAlbumList(reply);
  if (!tableau_album.empty()) return;
  if (!controls.SearchedName().empty()) messages.ShowMessage(kNoAlbumMessage);
  // Only reached with an empty list: the rip button is disabled whether or not the message was
  // shown.
  controls.SetRipButtonEnabled(false);
}

std::optional<AlbumQM> CatalogueQueries::relire_album(const AlbumQM& album) {
  const TabAlbumQM found = ParseAlbumList(transport_.requete_serveur(
      OperationUrl("trouver_album") + "&nom=" +
      encoder_url(text::EncodeWindows1252(album.nom_album))));
  // A name search can list several albums, so the album is matched by identifier; the first match
  // wins.
  for (const AlbumQM& listed : found) {
    if (listed.id_album == album.id_album) return listed;
  }
  return std::nullopt;
}

std::vector<std::u16string> CatalogueQueries::trouver_codes_barres(const std::u16string& id_album) {
  return ParseBarcodeList(transport_.requete_serveur(
      OperationUrl("trouver_codeBarre") + "&idAlbum=" + text::EncodeWindows1252(id_album)));
}

void CatalogueQueries::ComboBoxEx_liste_albumChange(const TabAlbumQM& tableau_album,
                                                    AlbumChoiceControls& controls) {
  const int chosen = controls.SelectedAlbumIndex();
  if (!IsValidIndex(chosen, tableau_album)) return;
  // Copied: the window may run another search while this query waits.
  const std::u16string id_album = tableau_album[static_cast<size_t>(chosen)].id_album;
  controls.SetBarcodes(trouver_codes_barres(id_album));
  // The index is read and checked again after the query, because the selection may have changed
  // while it waited.
  const int selected_now = controls.SelectedAlbumIndex();
  if (IsValidIndex(selected_now, tableau_album)) {
    controls.SetCoverSearchText(tableau_album[static_cast<size_t>(selected_now)].nom_album);
  }
}

ReponseDisponibilite CatalogueQueries::rendre_album_disponible(const std::u16string& id_album) {
  const std::u16string reply =
      transport_.requete_serveur(OperationUrl("rendre_dispo_album") +
                                 "&idAlbum=" + encoder_url(text::EncodeWindows1252(id_album)));
  std::u16string shown = Trim(reply);
  // Confirmation is judged on the whole trimmed reply, before any shortening.
  const bool confirmed = shown == u"1";
  // A page that answers at length says nothing more useful past its first words.
  if (shown.size() > kLongueurReponseMontree) {
    // A 250-character reply becomes its first 200 characters plus an ellipsis, 201 in all.
    shown = shown.substr(0, kLongueurReponseMontree) + u"…";
  }
  return {confirmed, shown};
}

std::string CatalogueQueries::UrlCreerNouvelAlbum() const {
  return var_url_serveur_ + "/quavermill_backoffice/audio_edit_album.php";
}

}  // namespace qm::catalogue
