#pragma once

#include <QAccessible>
#include <QLabel>

namespace rechtecke {

// A one-line label that sizes itself to its text whenever the text changes.
// It is at least textHeight pixels high, the height of a line in the font
// with its internal leading, and stands its text on the bottom, so that
// accents above capitals (Ü) stay inside it.
//
// With an accessible name of its own, a label tells assistive technology
// nothing when its text changes (the total changes thousands of times a
// second), unless it is a status line: then each change is announced.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  TLabel(QWidget* parent, int textHeight) : QLabel(parent) {
    setMinimumHeight(textHeight);
    setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  }

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) {
    // The same text again (the total of a step that found nothing better)
    // neither repaints nor re-lays out the label.
    if (caption != text()) {
      setText(caption);
      adjustSize();
    }
    if (statusLine_) {
      QAccessibleEvent event(this, QAccessible::DescriptionChanged);
      QAccessible::updateAccessibility(&event);
    }
  }

  void SetStatusLine(bool statusLine) { statusLine_ = statusLine; }
  bool IsStatusLine() const { return statusLine_; }

 private:
  bool statusLine_ = false;
};

}  // namespace rechtecke
