/*
 * Builds the fixed-size chooser and turns its outcome into a row index. ChoisirAlbum refills the
 * list through init, runs the dialog modally with exec, and reads the selection once the dialog
 * closes.
 */
#include "app/window/AlbumChooserDialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/window/QtText.h"

namespace qm::window {

TForm_liste_album_freedb::TForm_liste_album_freedb(QWidget* owner) : QDialog(owner) {
  setObjectName("TForm_liste_album_freedb");
  setWindowTitle(QString());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(590, 224);

  auto* label = new QLabel(QStringLiteral("Liste des albums pouvant correspondre :"), this);
  label->setObjectName("Label1");
  label->setGeometry(8, 6, 574, 16);

  ListBox_albums = new QListWidget(this);
  ListBox_albums->setObjectName("ListBox_albums");
  // Single selection leaves at most one selected item, so only the front of selectedItems matters.
  ListBox_albums->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox_albums->setGeometry(8, 26, 574, 158);

  auto* valider = new QPushButton(QStringLiteral("Valider"), this);
  valider->setObjectName("Button1");
  valider->setGeometry(8, 192, 90, 26);
  connect(valider, &QPushButton::clicked, this, &QDialog::accept);

  auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
  annuler->setObjectName("Button2");
  annuler->setGeometry(492, 192, 90, 26);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_liste_album_freedb::init(const std::vector<std::u16string>& titres) {
  ListBox_albums->clear();
  for (const auto& titre : titres) ListBox_albums->addItem(ToQString(titre));
  // Clearing the current row and the selection keeps a pick from an earlier lookup from being
  // returned when the operator validates without choosing.
  ListBox_albums->setCurrentRow(-1);
  ListBox_albums->clearSelection();
}

int TForm_liste_album_freedb::ChoisirAlbum(const std::vector<std::u16string>& titres) {
  init(titres);
  // Annuler and the close button both return -1.
  if (exec() != QDialog::Accepted) return -1;
  const QList<QListWidgetItem*> selected = ListBox_albums->selectedItems();
  // Rows follow the order of `titres`, so picking the second title returns 1. Validating with
  // nothing selected also returns -1.
  return selected.isEmpty() ? -1 : ListBox_albums->row(selected.front());
}

}  // namespace qm::window
