/*
 * Builds the main window and connects it to the rules object. Signals and idle calls enter through
 * the handlers, which pass them to the rules; the rules reach back through the surface overrides
 * to read scroll bars, set captions and get the canvas. The constructor's order matters:
 * accessibility, then the controls and their connections, then FormCreate, so that the control
 * pointers are set before a rule uses them. The window is the controls' parent and deletes them.
 */
#include "window/tform1.h"

#include <QApplication>
#include <QPalette>

#include "engine/parameters.h"
#include "toolkit/raster/tcanvas.h"
#include "window/accessibility.h"
#include "window/tapplicationevents.h"
#include "window/tbutton.h"
#include "window/timage.h"
#include "window/tlabel.h"
#include "window/tscrollbar.h"

namespace rechtecke {

namespace {

// The window's client area: an outer size of 644 x 514 less the usual
// 8-pixel borders and 30-pixel title bar of a sizeable window.
constexpr int kClientWidth = 628;
// Across, both borders count: 644 - 2 * 8 = 628. Down, one border and the title bar do: 514 - 8 -
// 30 = 476.
constexpr int kClientHeight = 476;

constexpr int kFontPixels = 13;
// A line of text in that font, internal leading included.
constexpr int kTextHeight = 16;
const char* const kFontFamily = "Tahoma";

const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);

QFont LabelFont(bool bold = false) {
  QFont font(kFontFamily);
  // A size in pixels doesn't follow the screen's DPI as one in points would; the fixed positions
  // of the controls rely on that.
  font.setPixelSize(kFontPixels);
  font.setBold(bold);
  return font;
}

// Changes a copy of the widget's palette and sets it again, so colours other than the text colour
// stay as they were.
void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

// The system's palette for a control, every colour set: a palette that sets
// nothing would leave the control inheriting the black of the window.
QPalette SystemPalette(const QWidget* control) {
  QPalette palette = QApplication::palette(control);
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      // Writing back the brush just read changes no colour, but it marks the role as set for that
      // group.
      palette.setBrush(g, r, palette.brush(g, r));
    }
  }
  return palette;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  // Before the first control exists: Qt keeps the first interface it makes
  // for an object.
  InstallToolkitAccessibility();
  BuildControls();
  FormCreate(this);
}

// Members are destroyed before the QWidget base deletes the child controls, so the control
// pointers are still valid while rules_ goes.
TForm1::~TForm1() = default;

// Creates the controls at fixed places through three lambdas, each taking the member pointer by
// reference so that the field itself is set. Tab order and accessible names need the finished
// controls and so come after them. The signals are connected last: nothing done to the controls
// before that reaches the rules.
void TForm1::BuildControls() {
  setWindowTitle(QStringLiteral("Form1"));
  resize(kClientWidth, kClientHeight);
  setFont(LabelFont());

  const auto label = [this](TLabel*& member, const char* name, int left, int top,
                            const QString& caption, const QColor& color, bool bold = false) {
    member = new TLabel(this, kTextHeight);
    member->setObjectName(QString::fromLatin1(name));
    member->setFont(LabelFont(bold));
    SetTextColor(member, color);
    member->move(left, top);
    // Follows the font, because SetCaption sizes the label to its text in the font it has then.
    member->SetCaption(caption);
  };
  const auto scrollBar = [this](TScrollBar*& member, const char* name, int top,
                                const TParameter& parameter) {
    member = new TScrollBar(this);
    member->setObjectName(QString::fromLatin1(name));
    // Scroll bars and buttons share one column, from 464 to 464 + 137 = 601, which leaves 27
    // pixels to the right edge of the client area.
    member->setGeometry(464, top, 137, 16);
    member->SetSmallChange(kBarSmallChange);
    member->SetLargeChange(kBarLargeChange);
    member->SetPageSize(kBarPageSize);
    member->SetParams(parameter.Start, parameter.Min, parameter.Max);
  };
  const auto button = [this](TButton*& member, const char* name, int top, const QString& caption) {
    member = new TButton(caption, this);
    member->setObjectName(QString::fromLatin1(name));
    member->setGeometry(464, top, 137, 25);
  };

  ImagePaint = new TImage(this);
  ImagePaint->setObjectName(QStringLiteral("ImagePaint"));
  // The size has to be set before the first canvas request, when TImage makes its bitmap as large
  // as the control is then.
  ImagePaint->setGeometry(32, 32, kPictureWidth, kPictureHeight);

  button(Button_createRecht, "Button_createRecht", 32, QString::fromUtf8(kCreateCaption));
  scrollBar(ScrollBar_Numbers, "ScrollBar_Numbers", 64, kNumbers);
  label(Label1, "Label1", 464, 88, QString::fromUtf8(ParameterCaption(kNumbers)), kWhite);
  // The underscores hold the place until the rules write the value.
  label(Label_Numbers, "Label_Numbers", 579, 88, QStringLiteral("___"), kWhite);
  scrollBar(ScrollBar_Size, "ScrollBar_Size", 120, kSize);
  label(Label5, "Label5", 464, 140, QString::fromUtf8(ParameterCaption(kSize)), kWhite);
  label(Label_Size, "Label_Size", 563, 140, QStringLiteral("___"), kWhite);
  scrollBar(ScrollBar_Variantion, "ScrollBar_Variantion", 176, kVariation);
  label(Label4, "Label4", 464, 196, QString::fromUtf8(ParameterCaption(kVariation)), kWhite);
  label(Label_Variation, "Label_Variation", 563, 196, QStringLiteral("___"), kWhite);
  scrollBar(ScrollBar_Mutate, "ScrollBar_Mutate", 232, kMutate);
  label(Label3, "Label3", 464, 252, QString::fromUtf8(ParameterCaption(kMutate)), kWhite);
  label(Label_Mutate, "Label_Mutate", 563, 252, QStringLiteral("___"), kWhite);
  label(Label2, "Label2", 464, 296, QString::fromUtf8(kAreaCaption), kWhite);
  label(Label_area, "Label_area", 467, 312, QStringLiteral("_________________"), kRed);
  label(Label_Ready, "Label_Ready", 467, 352, QString::fromUtf8(kStatusReady), kWhite, true);
  button(Button_delete, "Button_delete", 400, QString::fromUtf8(kDeleteCaption));

  NameForAssistiveTechnology();

  // The switch has no default, so a compiler can warn when an enumerator is added without a case.
  // The mutate bar is returned after it, which gives every path a result.
  const auto control = [this](TFormControl c) -> QWidget* {
    switch (c) {
      case TFormControl::kCreateButton:
        return Button_createRecht;
      case TFormControl::kDeleteButton:
        return Button_delete;
      case TFormControl::kNumbersBar:
        return ScrollBar_Numbers;
      case TFormControl::kSizeBar:
        return ScrollBar_Size;
      case TFormControl::kVariationBar:
        return ScrollBar_Variantion;
      case TFormControl::kMutateBar:
        break;
    }
    return ScrollBar_Mutate;
  };
  // Each call puts the second control right behind the first, so the pairs must run from the
  // front: for A, B, C they are (A, B) and then (B, C).
  for (std::size_t i = 1; i < kTabOrder.size(); ++i) {
    setTabOrder(control(kTabOrder[i - 1]), control(kTabOrder[i]));
  }

  // Its timer is started at once but fires from the event loop, so OnIdle is set and FormCreate
  // has run by the first idle call.
  ApplicationEvents1 = new TApplicationEvents(this);
  ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));

  connect(Button_createRecht, &TButton::clicked, this,
          [this] { Button_createRechtClick(Button_createRecht); });
  connect(Button_delete, &TButton::clicked, this, [this] { Button_deleteClick(Button_delete); });
  connect(ScrollBar_Numbers, &TScrollBar::Changed, this,
          [this] { ScrollBar_NumbersChange(ScrollBar_Numbers); });
  connect(ScrollBar_Size, &TScrollBar::Changed, this,
          [this] { ScrollBar_SizeChange(ScrollBar_Size); });
  connect(ScrollBar_Variantion, &TScrollBar::Changed, this,
          [this] { ScrollBar_VariantionChange(ScrollBar_Variantion); });
  connect(ScrollBar_Mutate, &TScrollBar::Changed, this,
          [this] { ScrollBar_MutateChange(ScrollBar_Mutate); });
  // A plain function, not a signal, carries the idle call, and done returns through the reference.
  // The object is a child of the window, so the captured pointer goes out of use with it.
  ApplicationEvents1->OnIdle = [this](QObject* sender, bool& done) {
    ApplicationEvents1Idle(sender, done);
  };
}

void TForm1::NameForAssistiveTechnology() {
  for (const TParameterField& field : kParameters) {
    // BarOf goes by address, so the table must point to the parameter constants themselves, not to
    // copies.
    BarOf(*field.Parameter)
        ->setAccessibleName(QString::fromStdString(ParameterName(*field.Parameter)));
  }
  ImagePaint->setAccessibleName(QString::fromUtf8(kPictureName));
  ImagePaint->setAccessibleDescription(QString::fromUtf8(kPictureDescription));
  Label_area->setAccessibleName(QString::fromUtf8(kAreaName));
  Label_Ready->setAccessibleName(QString::fromUtf8(kStatusName));
  // Label_area has an accessible name too but lacks this mark, so its changes stay silent.
  Label_Ready->SetStatusLine(true);
}

void TForm1::FormCreate(QObject* /*sender*/) {
  // A black window; labels stand on it. Buttons and scroll bars keep the
  // system's colours.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBlack);
  setPalette(palette);
  // A top-level window fills its background anyway; this paints the black when the form is given a
  // parent.
  setAutoFillBackground(true);
  // Labels are left out: they keep the window's palette with a text colour of their own.
  for (QWidget* control :
       std::initializer_list<QWidget*>{Button_createRecht, Button_delete, ScrollBar_Numbers,
                                       ScrollBar_Size, ScrollBar_Variantion, ScrollBar_Mutate}) {
    control->setPalette(SystemPalette(control));
  }
  // The population, the value labels, the total and the back buffer.
  rules_.FormCreate();
}

// The four scroll bar handlers differ in the constant they pass. The new position isn't handed
// over, as the rules fetch it through Position().
void TForm1::ScrollBar_SizeChange(QObject* /*sender*/) {
  rules_.ParameterChange(kSize);
}

void TForm1::ScrollBar_VariantionChange(QObject* /*sender*/) {
  rules_.ParameterChange(kVariation);
}

void TForm1::ScrollBar_MutateChange(QObject* /*sender*/) {
  rules_.ParameterChange(kMutate);
}

void TForm1::ScrollBar_NumbersChange(QObject* /*sender*/) {
  rules_.ParameterChange(kNumbers);
}

// The rules' answer goes straight to the idle timer: true stops it until another event arrives,
// false lets it fire again.
void TForm1::ApplicationEvents1Idle(QObject* /*sender*/, bool& done) {
  done = rules_.Idle();
}

// Nothing here has to restart the idle calls: the mouse or key event behind the click passes the
// application's event filter, which starts a stopped timer.
void TForm1::Button_createRechtClick(QObject* /*sender*/) {
  rules_.CreateClick();
}

void TForm1::Button_deleteClick(QObject* /*sender*/) {
  rules_.DeleteClick();
}

TLabel* TForm1::LabelOf(TFormLabel label) const {
  switch (label) {
    case TFormLabel::kLabelNumbers:
      return Label_Numbers;
    case TFormLabel::kLabelSize:
      return Label_Size;
    case TFormLabel::kLabelVariation:
      return Label_Variation;
    case TFormLabel::kLabelMutate:
      return Label_Mutate;
    case TFormLabel::kLabelArea:
      return Label_area;
    case TFormLabel::kLabelReady:
      return Label_Ready;
  }
  // Reached just for a value that no case names. Callers use the result without a null check, so
  // it has to be a label.
  return Label_area;
}

// Compares addresses, not contents: a copy of kSize would match none of the tests and end up at
// the mutate bar.
TScrollBar* TForm1::BarOf(const TParameter& parameter) const {
  if (&parameter == &kNumbers) return ScrollBar_Numbers;
  if (&parameter == &kSize) return ScrollBar_Size;
  if (&parameter == &kVariation) return ScrollBar_Variantion;
  return ScrollBar_Mutate;
}

std::int32_t TForm1::Position(const TParameter& parameter) const {
  // Position() can reach Max where Qt's value() can't: with Max 100 and a page size of 10, value()
  // would stop at 100 - 9 = 91.
  return BarOf(parameter)->Position();
}

// Captions cross this boundary as UTF-8 in both directions, so accented letters come back
// unchanged.
std::string TForm1::Caption(TFormLabel label) const {
  return LabelOf(label)->Caption().toStdString();
}

void TForm1::SetCaption(TFormLabel label, const std::string& text) {
  LabelOf(label)->SetCaption(QString::fromStdString(text));
}

// Red sits in the lowest byte, the reverse of the usual RGB notation: 0x000000FF gives (255, 0,
// 0), red, and 0x00FF0000 gives (0, 0, 255), blue.
void TForm1::SetStatusColor(TColor color) {
  // TColor is 0x00BBGGRR.
  SetTextColor(Label_Ready, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
}

TCanvas& TForm1::PictureCanvas() {
  return ImagePaint->Canvas();
}

// Width and height are the control's, not the bitmap's; the two agree as long as the control keeps
// the size it had at the first canvas request.
std::int32_t TForm1::PictureWidth() const {
  return ImagePaint->width();
}

std::int32_t TForm1::PictureHeight() const {
  return ImagePaint->height();
}

}  // namespace rechtecke
