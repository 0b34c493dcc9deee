// The controls of the main window and their places: the top band with the drive
// selector and the three step buttons (and the two panels that cover them while a rip
// or a send runs), the left column, and the two pages.
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include "app/window/MainWindow.h"
#include "app/window/Pictures.h"
#include "app/window/QtText.h"
#include "app/workflow/RipReportLink.h"

namespace qm::window {
namespace {

// Fixed height of the top band; the banner pixmap is drawn at this height less 12 (64 px) to sit
// inside the row's 6 px top and bottom margins, and both overlay panels take this full height.
constexpr int kBandHeight = 76;
// Width of the rip and send panels, which are placed by hand from the band's left edge to cover
// the drive selector and the three step buttons, not the tray controls or the banner to their
// right.
constexpr int kOverlayWidth = 669;
constexpr int kLeftColumnWidth = 337;
// Side of the square cover picture; its frame is 8 px larger, so `imgCover` placed at (4, 4)
// leaves a 4 px border on every side.
constexpr int kCoverSize = 179;

// Sets the object name and hands back the same widget type, so a widget is made, named and stored
// in one expression. Several names matter elsewhere: the `#Shape1` style sheet rule, and the
// "WebBrowser1" placeholder that the cover page looks up.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A step button carries a 24×24 numbered disc from `GlypheEtape`, so the icon size is set to match
// it.
QPushButton* StepButton(const char* name, const QString& caption, int step, QWidget* parent) {
  auto* button = Named(new QPushButton(GlypheEtape(step), caption, parent), name);
  button->setIconSize(QSize(24, 24));
  button->setMinimumHeight(44);
  button->setMinimumWidth(120);
  return button;
}

QLabel* Libelle(const char* name, const QString& text, QWidget* parent) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setWordWrap(true);
  return label;
}

// One line of the italic hint under the album creation button, in a smaller type so
// that each line of the hint keeps to one line of the column.
QLabel* Hint(const char* name, const QString& text, QWidget* parent) {
  auto* label = Named(new QLabel(text, parent), name);
  QFont font = label->font();
  font.setItalic(true);
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  return label;
}

// A styled panel frame, used for the band, the overlay panels, the left column and the page
// strips.
QFrame* Strip(const char* name, QWidget* parent) {
  auto* strip = Named(new QFrame(parent), name);
  strip->setFrameShape(QFrame::StyledPanel);
  return strip;
}

}  // namespace

// Stacks the band, the notice strips and the body from top to bottom. In the body the left column
// has a fixed width, so the pages get stretch 1 and take all spare width, and the body takes all
// spare height.
void TForm1::CreerComposants() {
  setObjectName("TForm1");
  resize(1184, 710);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(CreerBandeau());
  root->addWidget(CreerBandeauxAvis());
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(CreerColonneGauche());
  body->addWidget(CreerPages(), 1);
  root->addLayout(body, 1);
}

// The drive panel and the banner each have stretch 1, so extra width is shared between them while
// the step buttons and tray controls keep their size.
QWidget* TForm1::CreerBandeau() {
  auto* band = Strip("Panel1", this);
  band->setFixedHeight(kBandHeight);
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(8);

  auto* drive_panel = Named(new QWidget(band), "Panel4");
  auto* drive_row = new QHBoxLayout(drive_panel);
  drive_row->setContentsMargins(0, 0, 0, 0);
  auto* cd = Named(new QLabel(drive_panel), "Image1");
  cd->setPixmap(ImageCd(32));
  cd->setFixedSize(32, 32);
  ComboBoxDrives = Named(new QComboBox(drive_panel), "ComboBoxDrives");
  ComboBoxDrives->setMinimumWidth(170);
  // Wider windows show more of the drive's caption (the disc's title once scanned).
  ComboBoxDrives->setMaximumWidth(420);
  drive_row->addWidget(cd);
  // The list takes the panel's width up to its maximum, then the rest stays after it.
  drive_row->addWidget(ComboBoxDrives, 3);
  drive_row->addStretch(1);
  row->addWidget(drive_panel, 1);

  btn_scanner_cd = StepButton("btn_scanner_cd", QStringLiteral("1> Scanner le CD"), 1, band);
  btn_rip_cd = StepButton("btn_rip_cd", QStringLiteral("2> Ripper le CD"), 2, band);
  Btn_envoi_piste = StepButton("Btn_envoi_piste", QStringLiteral("3> Envoi le CD"), 3, band);
  // Only the scan button is usable when the window opens.
  btn_rip_cd->setEnabled(false);
  Btn_envoi_piste->setEnabled(false);
  row->addWidget(btn_scanner_cd);
  row->addWidget(btn_rip_cd);
  row->addWidget(Btn_envoi_piste);

  auto* tray = new QVBoxLayout;
  Button4 = Named(new QPushButton(QStringLiteral("Fermer le lecteur de cd"), band), "Button4");
  CheckBox_open_cd = Named(
      new QCheckBox(QStringLiteral("Ejecter le CD à la fin de la numérisation du CD"), band),
      "CheckBox_open_cd");
  CheckBox_open_cd->setChecked(true);
  tray->addWidget(Button4, 0, Qt::AlignLeft);
  tray->addWidget(CheckBox_open_cd);
  row->addLayout(tray);

  // Decoration: it gives way to the controls when the window is narrow.
  auto* banner = Named(new QLabel(band), "Image2");
  banner->setPixmap(Banniere(190, kBandHeight - 12));
  banner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  banner->setMinimumWidth(1);
  // An ignored horizontal size policy lets the layout shrink the banner down to its 1 px minimum,
  // so it asks for no room of its own.
  banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(banner, 1);

  // Made after the band's other children, so the overlay panels are stacked above them when shown.
  CreerPanneauxSuperposes(band);
  return band;
}

void TForm1::CreerPanneauxSuperposes(QWidget* band) {
  // The panels get their geometry directly and are never added to the band's row layout, so that
  // layout neither moves them nor leaves room for them.
  const QRect over_steps(0, 0, kOverlayWidth, kBandHeight);

  Panel_rip = Strip("Panel_rip", band);
  // Filling the background keeps the covered drive selector and step buttons from showing through
  // the panel.
  Panel_rip->setAutoFillBackground(true);
  Panel_rip->setGeometry(over_steps);
  auto* rip = new QGridLayout(Panel_rip);
  ProgressBar1 = Named(new QProgressBar(Panel_rip), "ProgressBar1");
  ProgressBar2 = Named(new QProgressBar(Panel_rip), "ProgressBar2");
  btn_stop = Named(new QPushButton(QStringLiteral("Stopper le traitement"), Panel_rip), "btn_stop");
  btn_stop->setEnabled(false);
  btn_stop->setMinimumHeight(44);
  // The upper bar is the track under way, the lower one the whole disc.
  ProgressBar1->setFormat(QStringLiteral("Piste en cours : %p %"));
  ProgressBar2->setFormat(QStringLiteral("Disque : %p %"));
  rip->addWidget(ProgressBar1, 0, 0);
  rip->addWidget(ProgressBar2, 1, 0);
  // The stop button spans both progress rows, in the column to the right of the bars.
  rip->addWidget(btn_stop, 0, 1, 2, 1);
  rip->setColumnStretch(0, 1);
  // Both overlay panels start hidden, leaving the step buttons visible.
  Panel_rip->hide();

  Panel_envoi_en_cours = Strip("Panel_envoi_en_cours", band);
  Panel_envoi_en_cours->setAutoFillBackground(true);
  Panel_envoi_en_cours->setGeometry(over_steps);
  auto* send = new QHBoxLayout(Panel_envoi_en_cours);
  ProgressBar3 = Named(new QProgressBar(Panel_envoi_en_cours), "ProgressBar3");
  btn_stopper_envoi = Named(
      new QPushButton(QStringLiteral("Stopper le traitement"), Panel_envoi_en_cours),
      "btn_stopper_envoi");
  btn_stopper_envoi->setEnabled(false);
  btn_stopper_envoi->setMinimumHeight(44);
  send->addWidget(ProgressBar3, 1);
  send->addWidget(btn_stopper_envoi);
  Panel_envoi_en_cours->hide();
}

QWidget* TForm1::CreerColonneGauche() {
  auto* column = Strip("Panel2", this);
  column->setFixedWidth(kLeftColumnWidth);
  // Drops are accepted on the column, and the window filters its events. The window's filter acts
  // only when the watched object is `Panel2`, so `Panel2` must point at this column.
  column->setAcceptDrops(true);
  column->installEventFilter(this);
  Panel2 = column;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(8, 8, 8, 8);
  stack->setSpacing(4);

  stack->addWidget(Libelle("Label1", QStringLiteral("Nom de l'album trouvé via FreeDB ou MusicBrainz :"), column));
  Edit_nom_album_recherche = Named(new QLineEdit(column), "Edit_nom_album_recherche");
  stack->addWidget(Edit_nom_album_recherche);
  JvSpeedButton1 = Named(new QPushButton(QStringLiteral("Rechercher à nouveau le CD dans Quavermill"), column),
                         "JvSpeedButton1");
  stack->addWidget(JvSpeedButton1);
  stack->addSpacing(6);

  stack->addWidget(Libelle("Label2", QStringLiteral("Album(s) trouvé(s) dans Quavermill pouvant correspondre :"), column));
  ComboBoxEx_liste_album = Named(new QComboBox(column), "ComboBoxEx_liste_album");
  ComboBoxEx_liste_album->setMaxVisibleItems(16);
  stack->addWidget(ComboBoxEx_liste_album);
  Btn_creer_nouvel_album = Named(new QPushButton(QStringLiteral("Créer un nouvel album*"), column),
                                 "Btn_creer_nouvel_album");
  stack->addWidget(Btn_creer_nouvel_album);
  stack->addWidget(Hint("JvStaticText1", QStringLiteral("* pensez à la fin de la création de votre nouvel album,"), column));
  stack->addWidget(Hint("JvStaticText2", QStringLiteral("à cliquer sur le bouton \"Rechercher un nouveau CD...\" "), column));
  stack->addWidget(Hint("JvStaticText3", QStringLiteral("afin que la zone choix de l'album contienne votre album."), column));
  stack->addSpacing(6);

  stack->addWidget(Libelle("Label4", QStringLiteral("Liste des codes barres de l'album en cours :"), column));
  lstCodeBarre = Named(new QListWidget(column), "lstCodeBarre");
  lstCodeBarre->setMinimumHeight(60);
  // Stretch 1 lets the barcode list take any spare height in the column, so the cover row stays at
  // the bottom.
  stack->addWidget(lstCodeBarre, 1);

  stack->addWidget(Libelle("Label3", QStringLiteral("Jaquette : (pour changer faites un glisser coller ici)"), column));
  auto* cover_row = new QHBoxLayout;
  auto* frame = Named(new QFrame(column), "Shape1");
  // The rule selects by object name, so it applies only because `Named` gave the frame the name
  // "Shape1".
  frame->setStyleSheet(QStringLiteral("#Shape1 { border: 1px solid palette(mid); border-radius: 8px; }"));
  frame->setFixedSize(kCoverSize + 8, kCoverSize + 8);
  imgCover = Named(new QLabel(frame), "imgCover");
  imgCover->setGeometry(4, 4, kCoverSize, kCoverSize);
  // Any dropped or found picture is scaled to the fixed 179×179 square, whatever its proportions.
  imgCover->setScaledContents(true);
  cover_row->addWidget(frame);
  auto* side = new QVBoxLayout;
  btn_rechercher_jaquette = Named(new QPushButton(QStringLiteral("Rechercher\nla jaquette"), column),
                                  "btn_rechercher_jaquette");
  btn_rechercher_jaquette->setMinimumHeight(44);
  Button1 = Named(new QPushButton(QStringLiteral("Accès au logs"), column), "Button1");
  Button3 = Named(new QPushButton(QStringLiteral("Tester dialogue"), column), "Button3");
  btn_vider_liste_piste = Named(new QPushButton(QStringLiteral("vider_liste_piste"), column),
                                "btn_vider_liste_piste");
  // Created with the column but never added to a layout, and kept hidden.
  btn_vider_liste_piste->hide();
  side->addWidget(btn_rechercher_jaquette);
  side->addStretch(1);
  side->addWidget(Button1);
  side->addWidget(Button3);
  cover_row->addLayout(side);
  stack->addLayout(cover_row);
  return column;
}

QWidget* TForm1::CreerPages() {
  JvPageControl1 = Named(new QTabWidget(this), "JvPageControl1");
  // Tab order matters: the cover page must stay at index 1, the value the cover code uses to
  // recognise a change to that page.
  JvPageControl1->addTab(CreerPagePistes(), QStringLiteral("Pistes"));
  JvPageControl1->addTab(CreerPageJaquette(), QStringLiteral("Jaquette"));
  return JvPageControl1;
}

QWidget* TForm1::CreerPagePistes() {
  auto* page = Named(new QWidget, "TabSheet1");
  auto* stack = new QVBoxLayout(page);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  auto* strip = Strip("Panel6", page);
  auto* strip_row = new QHBoxLayout(strip);
  strip_row->setContentsMargins(4, 4, 4, 4);
  btn_vider_piste = Named(new QPushButton(QStringLiteral("Vider les noms de pistes"), strip), "btn_vider_piste");
  strip_row->addWidget(btn_vider_piste);
  btn_rapport_rip = Named(new QPushButton(ToQString(workflow::kRipReportLinkCaption), strip),
                          "btn_rapport_rip");
  strip_row->addWidget(btn_rapport_rip);
  strip_row->addStretch(1);
  stack->addWidget(strip);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  // Zero rows and four columns: number, title, AccurateRip, send.
  JvStringGrid2 = Named(new QTableWidget(0, 4, page), "JvStringGrid2");
  JvStringGrid2->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Titre"),
                                            QStringLiteral("AccurateRip"), QStringLiteral("Envoi")});
  JvStringGrid2->verticalHeader()->hide();
  // The title takes the width the other columns leave; they keep theirs.
  JvStringGrid2->setColumnWidth(0, 64);
  JvStringGrid2->setColumnWidth(2, 180);
  JvStringGrid2->setColumnWidth(3, 180);
  JvStringGrid2->horizontalHeader()->setMinimumSectionSize(40);
  // Only the title column stretches; the fixed widths of the other columns plus this one's share
  // fill the grid's width.
  JvStringGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  JvStringGrid2->setTextElideMode(Qt::ElideRight);
  // The log panel, opened wide, may cover all of the grid but a strip.
  JvStringGrid2->setMinimumWidth(30);
  JvStringGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  middle->addWidget(JvStringGrid2, 1);

  Panel_log = Named(new QWidget(page), "Panel_log");
  // The log panel starts at zero width, so the grid takes the whole row until the panel is given a
  // width.
  Panel_log->setFixedWidth(0);
  auto* log_stack = new QVBoxLayout(Panel_log);
  log_stack->setContentsMargins(0, 0, 0, 0);
  Memo_log = Named(new QPlainTextEdit(Panel_log), "Memo_log");
  Memo_log->setReadOnly(true);
  Memo_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo_log->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Once 500 lines are reached, the oldest lines are dropped as new ones are added.
  Memo_log->setMaximumBlockCount(500);
  log_stack->addWidget(Memo_log);
  middle->addWidget(Panel_log);
  stack->addLayout(middle, 1);

  StatusBar1 = Named(new QStatusBar(page), "StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  stack->addWidget(StatusBar1);
  return page;
}

QWidget* TForm1::CreerPageJaquette() {
  auto* page = Named(new QWidget, "TabSheet2");
  // Kept because the cover page's web view is made later and put into this page's layout.
  TabSheet2 = page;
  auto* stack = new QVBoxLayout(page);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto* strip = Strip("Panel5", page);
  auto* strip_row = new QHBoxLayout(strip);
  strip_row->setContentsMargins(4, 4, 4, 4);
  // Left without an icon here; the back arrow is set only when the web view is first made, to keep
  // that cost out of the window's start.
  BitBtn1 = Named(new QPushButton(strip), "BitBtn1");  // its icon comes with the web view
  Edit1 = Named(new QLineEdit(QStringLiteral("Artiste - Album"), strip), "Edit1");
  strip_row->addWidget(BitBtn1);
  strip_row->addWidget(Edit1, 1);
  stack->addWidget(strip);
  // Placeholder holding the web view's place. Lazy creation finds it by this object name, swaps it
  // in the page layout for the web view with stretch 1, and deletes it, so both the name and its
  // place in this layout are needed.
  stack->addWidget(Named(new QWidget(page), "WebBrowser1"), 1);
  return page;
}

}  // namespace qm::window
