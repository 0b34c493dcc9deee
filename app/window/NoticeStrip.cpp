#include "app/window/NoticeStrip.h"

#include <QHBoxLayout>

namespace qm::window {
namespace {

QString StyleFor(const QString& name, NoticeStrip::Tone tone) {
  const char* colours = "background: #fff3c4; border: 1px solid #d9a400;";  // waiting
  if (tone == NoticeStrip::Tone::kDone) colours = "background: #dff2d8; border: 1px solid #4c9a2a;";
  if (tone == NoticeStrip::Tone::kIncomplete) {
    colours = "background: #fde2c8; border: 1px solid #c85a00;";
  }
  return QStringLiteral("#%1 { %2 }").arg(name, QString::fromLatin1(colours));
}

}  // namespace

NoticeStrip::NoticeStrip(const char* name, const char* label_name, QWidget* parent)
    : QFrame(parent), label_(new QLabel(this)) {
  setObjectName(QString::fromLatin1(name));
  label_->setObjectName(QString::fromLatin1(label_name));
  label_->setTextFormat(Qt::PlainText);  // titles and server names are never markup
  label_->setWordWrap(true);
  // Long texts wrap; a word longer than the strip (a title without spaces) is cut at its
  // edge instead of widening the window.
  label_->setMinimumWidth(1);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 10, 6);
  row->addWidget(label_, 1);
  hide();
}

QPushButton* NoticeStrip::AddButton(const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  layout()->addWidget(button);
  return button;
}

void NoticeStrip::Show(const QString& text, Tone tone) {
  setStyleSheet(StyleFor(objectName(), tone));
  label_->setText(text);
  show();
}

}  // namespace qm::window
