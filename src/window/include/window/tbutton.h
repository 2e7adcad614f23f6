#pragma once

#include <QKeyEvent>
#include <QPushButton>

namespace rechtecke {

// A push button as on the classic desktop: Space and also Return or Enter
// press it while it has the focus. (Qt's own button takes Return only in
// dialogs, as their default button, and draws itself as such then.)
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && !event->isAutoRepeat()) {
      click();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace rechtecke
