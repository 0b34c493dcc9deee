// A strip across the window above its panels that tells the operator something that
// must not be missed: a request waiting for its server, the outcome of a send. A line
// of text in a tone (a colour) and, where it applies, one button.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace qm::window {

class NoticeStrip : public QFrame {
 public:
  enum class Tone { kWaiting, kDone, kIncomplete };

  NoticeStrip(const char* name, const char* label_name, QWidget* parent);
  QPushButton* AddButton(const char* name, const QString& caption);

  void Show(const QString& text, Tone tone);
  QString Text() const { return label_->text(); }

 private:
  QLabel* label_;
};

}  // namespace qm::window
