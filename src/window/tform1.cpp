#include "window/tform1.h"

#include <QApplication>
#include <QPalette>

#include "engine/parameters.h"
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
constexpr int kClientHeight = 476;

constexpr int kFontPixels = 13;
// A line of text in that font, internal leading included.
constexpr int kTextHeight = 16;
const char* const kFontFamily = "Tahoma";

const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);

constexpr std::int32_t kSmallChange = 1;
constexpr std::int32_t kLargeChange = 5;
constexpr std::int32_t kPageSize = 3;

QFont LabelFont(bool bold = false) {
  QFont font(kFontFamily);
  font.setPixelSize(kFontPixels);
  font.setBold(bold);
  return font;
}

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

TForm1::~TForm1() = default;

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
    member->SetCaption(caption);
  };
  const auto scrollBar = [this](TScrollBar*& member, const char* name, int top,
                                const TParameter& parameter) {
    member = new TScrollBar(this);
    member->setObjectName(QString::fromLatin1(name));
    member->setGeometry(464, top, 137, 16);
    member->SetSmallChange(kSmallChange);
    member->SetLargeChange(kLargeChange);
    member->SetPageSize(kPageSize);
    member->SetParams(parameter.Start, parameter.Min, parameter.Max);
  };
  const auto button = [this](TButton*& member, const char* name, int top, const QString& caption) {
    member = new TButton(caption, this);
    member->setObjectName(QString::fromLatin1(name));
    member->setGeometry(464, top, 137, 25);
  };

  ImagePaint = new TImage(this);
  ImagePaint->setObjectName(QStringLiteral("ImagePaint"));
  ImagePaint->setGeometry(32, 32, kPictureWidth, kPictureHeight);

  button(Button_createRecht, "Button_createRecht", 32, QStringLiteral("Rechtecke erstellen"));
  scrollBar(ScrollBar_Numbers, "ScrollBar_Numbers", 64, kNumbers);
  label(Label1, "Label1", 464, 88, QStringLiteral("generate per Click: "), kWhite);
  label(Label_Numbers, "Label_Numbers", 579, 88, QStringLiteral("___"), kWhite);
  scrollBar(ScrollBar_Size, "ScrollBar_Size", 120, kSize);
  label(Label5, "Label5", 464, 140, QStringLiteral("Rechteckgröße:"), kWhite);
  label(Label_Size, "Label_Size", 563, 140, QStringLiteral("___"), kWhite);
  scrollBar(ScrollBar_Variantion, "ScrollBar_Variantion", 176, kVariation);
  label(Label4, "Label4", 464, 196, QStringLiteral("Variationsweite:"), kWhite);
  label(Label_Variation, "Label_Variation", 563, 196, QStringLiteral("___"), kWhite);
  scrollBar(ScrollBar_Mutate, "ScrollBar_Mutate", 232, kMutate);
  label(Label3, "Label3", 464, 252, QStringLiteral("Mutationsrate:"), kWhite);
  label(Label_Mutate, "Label_Mutate", 563, 252, QStringLiteral("___"), kWhite);
  label(Label2, "Label2", 464, 296, QStringLiteral("min. Überlagerungsfläche:"), kWhite);
  label(Label_area, "Label_area", 467, 312, QStringLiteral("_________________"), kRed);
  label(Label_Ready, "Label_Ready", 467, 352, QStringLiteral("Programm bereit"), kWhite, true);
  button(Button_delete, "Button_delete", 400, QStringLiteral("Rechtecke löschen"));

  NameForAssistiveTechnology();

  setTabOrder(Button_createRecht, Button_delete);
  setTabOrder(Button_delete, ScrollBar_Numbers);
  setTabOrder(ScrollBar_Numbers, ScrollBar_Mutate);
  setTabOrder(ScrollBar_Mutate, ScrollBar_Variantion);
  setTabOrder(ScrollBar_Variantion, ScrollBar_Size);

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
  ApplicationEvents1->OnIdle = [this](QObject* sender, bool& done) {
    ApplicationEvents1Idle(sender, done);
  };
}

void TForm1::NameForAssistiveTechnology() {
  // Each scroll bar is named by its caption, without the colon.
  const std::pair<TScrollBar*, TLabel*> captions[] = {{ScrollBar_Numbers, Label1},
                                                      {ScrollBar_Size, Label5},
                                                      {ScrollBar_Variantion, Label4},
                                                      {ScrollBar_Mutate, Label3}};
  for (const auto& [bar, caption] : captions) {
    QString name = caption->Caption().trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    bar->setAccessibleName(name);
  }
  ImagePaint->setAccessibleName(QStringLiteral("Bild"));
  ImagePaint->setAccessibleDescription(
      QStringLiteral("Die beste Anordnung der laufenden Suche: rote Quadrate mit grünem Rand, ihre "
                     "Überlappungen blau"));
  Label_area->setAccessibleName(QStringLiteral("min. Überlagerungsfläche"));
  Label_Ready->setAccessibleName(QStringLiteral("Status"));
  Label_Ready->SetStatusLine(true);
}

void TForm1::FormCreate(QObject* /*sender*/) {
  search_.CreatePopulation();

  // A black window; labels stand on it. Buttons and scroll bars keep the
  // system's colours.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBlack);
  setPalette(palette);
  setAutoFillBackground(true);
  for (QWidget* control :
       std::initializer_list<QWidget*>{Button_createRecht, Button_delete, ScrollBar_Numbers,
                                       ScrollBar_Size, ScrollBar_Variantion, ScrollBar_Mutate}) {
    control->setPalette(SystemPalette(control));
  }

  Label_Numbers->SetCaption(QString::number(ScrollBar_Numbers->Position()));
  Label_area->SetCaption(QStringLiteral("0"));
  Label_Mutate->SetCaption(QString::number(ScrollBar_Mutate->Position()));
  Label_Variation->SetCaption(QString::number(ScrollBar_Variantion->Position()));
  Label_Size->SetCaption(QString::number(ScrollBar_Size->Position()));

  search_.CreateBackBuffer(ImagePaint->width(), ImagePaint->height());
}

void TForm1::ScrollBar_SizeChange(QObject* /*sender*/) {
  Label_Size->SetCaption(QString::number(ScrollBar_Size->Position()));
}

void TForm1::ScrollBar_VariantionChange(QObject* /*sender*/) {
  Label_Variation->SetCaption(QString::number(ScrollBar_Variantion->Position()));
}

void TForm1::ScrollBar_MutateChange(QObject* /*sender*/) {
  Label_Mutate->SetCaption(QString::number(ScrollBar_Mutate->Position()));
}

void TForm1::ScrollBar_NumbersChange(QObject* /*sender*/) {
  Label_Numbers->SetCaption(QString::number(ScrollBar_Numbers->Position()));
}

// The text of Label_area is the only record of whether a search runs: above
// DoneThreshold it does, "0" (after a delete) or a total of DoneThreshold or
// less (finished) it does not. Whatever writes that label decides whether
// the next idle call makes a generation.
void TForm1::ApplicationEvents1Idle(QObject* /*sender*/, bool& done) {
  done = false;
  if (Label_area->Caption().toInt() > DoneThreshold) {
    Evolve();
  } else {
    done = true;
  }
}

void TForm1::Button_createRechtClick(QObject* /*sender*/) {
  Label_Ready->SetCaption(QStringLiteral("Optimierung läuft ..."));
  SetTextColor(Label_Ready, kRed);
  // Everything cleared as by ClearAll, then seeded with the bars' N and S.
  Label_area->SetCaption(QStringLiteral("0"));
  search_.Restart(ScrollBar_Numbers->Position(), ScrollBar_Size->Position(), ImagePaint->width(),
                  ImagePaint->height(), &ImagePaint->Canvas());
  Evolve();
}

void TForm1::Button_deleteClick(QObject* /*sender*/) {
  ClearAll();
  // Nothing runs after a delete, so the status says so, also when the delete
  // stopped a running search.
  SetReady();
}

void TForm1::Evolve() {
  search_.Evolve(*this);
}

void TForm1::ClearAll() {
  search_.Clear(&ImagePaint->Canvas());
  Label_area->SetCaption(QStringLiteral("0"));
}

void TForm1::SetReady() {
  Label_Ready->SetCaption(QStringLiteral("Programm bereit"));
  SetTextColor(Label_Ready, kWhite);
}

TCanvas* TForm1::PictureCanvas() {
  return &ImagePaint->Canvas();
}

void TForm1::ShowBestTotal(std::int32_t total) {
  Label_area->SetCaption(QString::number(total));
}

void TForm1::ShowFinished() {
  SetReady();
}

TOffspringParams TForm1::ReadOffspringParams() {
  return {.M = ScrollBar_Mutate->Position(),
          .V = ScrollBar_Variantion->Position(),
          .S = ScrollBar_Size->Position(),
          .W = ImagePaint->width(),
          .H = ImagePaint->height()};
}

}  // namespace rechtecke
