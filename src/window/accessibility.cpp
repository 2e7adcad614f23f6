/*
 * Supplies Qt with accessibility interfaces for the toolkit's scroll bars, images and labels. Qt
 * hands an object to the factory, which picks an interface by the object's type; the two adapter
 * classes keep no state and read each answer from the control when asked. The factory has to be
 * installed before Qt first asks about a control.
 */
#include "window/accessibility.h"

#include <QAccessibleWidget>

#include "window/timage.h"
#include "window/tlabel.h"
#include "window/tscrollbar.h"

namespace rechtecke {

namespace {

class TScrollBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TScrollBarAccessible(TScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  // Qt reaches the value methods through this cast. It must name the exact base: the second base
  // lies at another address than the first, and a void pointer can't be adjusted afterwards.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Value) return QString::number(Bar()->Position());
    return QAccessibleWidget::text(which);
  }

  QVariant currentValue() const override { return Bar()->Position(); }
  // A value that doesn't convert to a number becomes 0 here and is then clamped to Min..Max.
  void setCurrentValue(const QVariant& value) override { Bar()->SetPosition(value.toInt()); }
  QVariant maximumValue() const override { return Bar()->Max(); }
  QVariant minimumValue() const override { return Bar()->Min(); }
  QVariant minimumStepSize() const override { return Bar()->SmallChange(); }

 private:
  // The cast holds because the constructor accepts nothing but a TScrollBar.
  TScrollBar* Bar() const { return static_cast<TScrollBar*>(widget()); }
};

class TLabelAccessible final : public QAccessibleWidget {
 public:
  explicit TLabelAccessible(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  // Worked out at each request, because SetStatusLine may be called after this interface was made.
  QAccessible::Role role() const override {
    return Label()->IsStatusLine() ? QAccessible::StatusBar : QAccessible::StaticText;
  }
  QString text(QAccessible::Text which) const override {
    const TLabel* label = Label();
    switch (which) {
      case QAccessible::Name:
        return label->accessibleName().isEmpty() ? label->Caption() : label->accessibleName();
      case QAccessible::Value:
        return label->Caption();
      case QAccessible::Description:
        // A named label tells its text here; any other label's text is its
        // name already.
        return label->accessibleName().isEmpty() ? QString() : label->Caption();
      default:
        return QAccessibleWidget::text(which);
    }
  }

 private:
  const TLabel* Label() const { return static_cast<const TLabel*>(widget()); }
};

// For other objects nullptr lets Qt go on to its own interfaces, so that buttons, for one, keep
// theirs.
QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
  if (auto* bar = qobject_cast<TScrollBar*>(object)) return new TScrollBarAccessible(bar);
  if (auto* image = qobject_cast<TImage*>(object)) {
    return new QAccessibleWidget(image, QAccessible::Graphic);
  }
  if (auto* label = qobject_cast<TLabel*>(object)) return new TLabelAccessible(label);
  return nullptr;
}

}  // namespace

void InstallToolkitAccessibility() {
  static bool installed = false;
  // Each TForm1 constructor calls this function; from the second call on it does nothing.
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace rechtecke
