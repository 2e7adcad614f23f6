// The window for keyboard and screen-reader users, on the offscreen
// platform: a focused scroll bar shows a mark, and every control gives
// assistive technology its name, role and value.

#include <QAccessible>
#include <QImage>
#include <QTest>
#include <memory>

#include "ui_helpers.h"
#include "window/fonts.h"
#include "window/tbutton.h"
#include "window/tform1.h"
#include "window/timage.h"
#include "window/tlabel.h"
#include "window/tscrollbar.h"

using namespace rechtecke;

namespace {

// The events the window sends to assistive technology, by sender.
QList<std::pair<QObject*, QAccessible::Event>> sent;
void Record(QAccessibleEvent* event) {
  sent.append({event->object(), event->type()});
}

QImage Pixels(QWidget* w) {
  return w->grab().toImage();
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(RegisterTahoma(), "fonts-wine is not installed"); }

  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() { form_.reset(); }

  // Tab, Tab, Tab from the create button reaches the numbers bar and then
  // the mutate bar; each shows the mark while focused and looks as before
  // once the focus has moved on. The buttons keep their look.
  void focusedScrollBarShowsAMark() {
    TForm1& f = *form_;
    TScrollBar* bars[] = {f.ScrollBar_Numbers, f.ScrollBar_Mutate, f.ScrollBar_Variantion,
                          f.ScrollBar_Size};
    QList<QImage> unfocused;
    for (TScrollBar* bar : bars) unfocused << Pixels(bar);
    const QImage deleteButton = Pixels(f.Button_delete);

    f.Button_createRecht->setFocus(Qt::TabFocusReason);
    Key(f.Button_createRecht, Qt::Key_Tab);
    QVERIFY(f.Button_delete->hasFocus());
    for (int i = 0; i < 4; ++i) {
      Key(QApplication::focusWidget(), Qt::Key_Tab);
      QVERIFY2(bars[i]->hasFocus(), qPrintable(QString::number(i)));
      QVERIFY2(Pixels(bars[i]) != unfocused[i], "no mark on the focused bar");
      for (int j = 0; j < 4; ++j) {
        if (j != i) QVERIFY2(Pixels(bars[j]) == unfocused[j], "an unfocused bar changed");
      }
    }
    Key(QApplication::focusWidget(), Qt::Key_Tab);  // back to the create button
    QVERIFY(f.Button_createRecht->hasFocus());
    for (int j = 0; j < 4; ++j) QVERIFY(Pixels(bars[j]) == unfocused[j]);
    QVERIFY(Pixels(f.Button_delete) == deleteButton);
  }

  void controlsHaveNamesRolesAndValues() {
    TForm1& f = *form_;
    struct Bar {
      TScrollBar* bar;
      const char* name;
      int value, min, max;
    };
    const Bar bars[] = {
        {f.ScrollBar_Numbers, "generate per Click", 20, 1, 100},
        {f.ScrollBar_Size, "Rechteckgröße", 30, 0, 100},
        {f.ScrollBar_Variantion, "Variationsweite", 10, 1, 100},
        {f.ScrollBar_Mutate, "Mutationsrate", 1, 0, 50},
    };
    for (const Bar& b : bars) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b.bar);
      QVERIFY(a);
      QCOMPARE(a->role(), QAccessible::ScrollBar);
      QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(b.name));
      QAccessibleValueInterface* v = a->valueInterface();
      QVERIFY(v);
      QCOMPARE(v->currentValue().toInt(), b.value);
      QCOMPARE(v->minimumValue().toInt(), b.min);
      QCOMPARE(v->maximumValue().toInt(), b.max);
      // The value follows the position, also at the end that the thumb
      // cannot reach, and setting it goes through the position rules.
      Key(b.bar, Qt::Key_End);
      QCOMPARE(v->currentValue().toInt(), b.max);
      QCOMPARE(a->text(QAccessible::Value), QString::number(b.max));
      v->setCurrentValue(b.max + 7);
      QCOMPARE(b.bar->Position(), b.max);
      v->setCurrentValue(b.min + 1);
      QCOMPARE(b.bar->Position(), b.min + 1);
    }
    QCOMPARE(f.Label_Numbers->text(), QStringLiteral("2"));  // the label follows too

    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(f.ImagePaint);
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Bild"));
    QVERIFY(picture->text(QAccessible::Description).contains(QStringLiteral("Quadrate")));

    QAccessibleInterface* total = QAccessible::queryAccessibleInterface(f.Label_area);
    QCOMPARE(total->text(QAccessible::Name), QStringLiteral("min. Überlagerungsfläche"));
    QCOMPARE(total->text(QAccessible::Value), QStringLiteral("0"));
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(f.Label_Ready);
    QCOMPARE(status->role(), QAccessible::StatusBar);
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Status"));
    QCOMPARE(status->text(QAccessible::Description), QStringLiteral("Programm bereit"));

    QAccessibleInterface* create = QAccessible::queryAccessibleInterface(f.Button_createRecht);
    QCOMPARE(create->role(), QAccessible::Button);
    QCOMPARE(create->text(QAccessible::Name), QStringLiteral("Rechtecke erstellen"));
  }

  // A search announces its start and its end on the status line; the total,
  // which changes every generation, announces nothing.
  void statusAnnouncesTotalStaysQuiet() {
    TForm1& f = *form_;
    sent.clear();
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
      QSKIP("no accessibility bridge on this platform (the AT-SPI test runs this in Xvfb)");
    }
    QAccessible::installUpdateHandler(Record);
    f.Button_createRecht->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.Label_Ready->text(), QStringLiteral("Programm bereit"), 60000);
    QAccessible::installUpdateHandler(nullptr);
    int status = 0;
    for (const auto& [object, type] : sent) {
      QVERIFY2(object != f.Label_area, "the total sent an event");
      if (object == f.Label_Ready && type == QAccessible::DescriptionChanged) ++status;
    }
    QCOMPARE(status, 2);  // "Optimierung läuft ...", then "Programm bereit"
  }

 private:
  std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
