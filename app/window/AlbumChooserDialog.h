// The chooser among several CDDB matches (`TForm_liste_album_freedb`): a modal dialog
// listing the candidates' titles, "Valider" and "Annuler". Created once with the main
// window and reused for every lookup.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <vector>

#include "app/cddb/AlbumChooser.h"

namespace qm::window {

class TForm_liste_album_freedb : public QDialog, public cddb::AlbumChooser {
  Q_OBJECT

 public:
  explicit TForm_liste_album_freedb(QWidget* owner);

  // Rebuilds the list from the candidates' titles; nothing is selected afterwards.
  void init(const std::vector<std::u16string>& titres);

  int ChoisirAlbum(const std::vector<std::u16string>& titres) override;

 private:
  QListWidget* ListBox_albums = nullptr;
};

}  // namespace qm::window
