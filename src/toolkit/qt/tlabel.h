#pragma once

#include <QLabel>

// A one-line label that sizes itself to its text whenever the text changes.
// It is at least textHeight pixels high, the height of a line in the font
// with its internal leading, and stands its text on the bottom, so that
// accents above capitals (Ü) stay inside it.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  TLabel(QWidget* parent, int textHeight) : QLabel(parent) {
    setMinimumHeight(textHeight);
    setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  }

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) {
    setText(caption);
    adjustSize();
  }
};
