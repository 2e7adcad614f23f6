/*
 * Carries the search's progress to a grid of small pictures. The search's calls change the model
 * at once, and only a cleared search or a scored population wakes the timer. Each tick then pulls
 * the texts, marks and layouts out of the model and hands them to the views, which paint when Qt
 * asks. The model's version, compared with the one last drawn, decides when the timer stops.
 */
#include "population/population_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <string>

#include "engine/parameters.h"
#include "form/words.h"

namespace rechtecke {

namespace {

constexpr int kRedrawMs = 100;  // ten redraws a second at most
constexpr int kScale = 3;       // a layout at a third of the picture's size
constexpr int kMark = 2;        // the frames of the best and the parent

QString German(std::string_view key) {
  const std::string_view text = Word(key, TLanguage::kGerman);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString German(std::string_view key,
               std::initializer_list<std::pair<std::string_view, std::string>> places) {
  return QString::fromStdString(FillPlaces(Word(key, TLanguage::kGerman), places));
}

std::string Number(std::int64_t value) {
  return GroupedNumber(value, TLanguage::kGerman);
}

}  // namespace

// One layout, small: black, its squares red (yellow where breeding threw
// them to a new place) with green outlines, framed when it is the best or
// the parent, and its number and total below.
class TLayoutView : public QWidget {
 public:
  explicit TLayoutView(QWidget* parent) : QWidget(parent) {
    // The frame takes kMark on each side, hence twice, and the caption 18 pixels below.
    setFixedSize(kPictureWidth / kScale + 2 * kMark, kPictureHeight / kScale + 2 * kMark + 18);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Keeps the pointer, not a copy, so the layout must stay where it is until the next Show; null
  // gives an empty black picture.
  void Show(const TPopulationModel::TLayout* layout, bool best, bool parent, QString caption) {
    layout_ = layout;
    best_ = best;
    parent_ = parent;
    caption_ = std::move(caption);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    // With WA_OpaquePaintEvent Qt erases nothing beforehand, so the whole widget must be filled
    // here or old captions would shine through.
    painter.fillRect(rect(), palette().window());
    const QRect picture(kMark, kMark, kPictureWidth / kScale, kPictureHeight / kScale);
    painter.fillRect(picture, Qt::black);
    if (layout_ != nullptr) {
      painter.save();
      painter.translate(picture.topLeft());
      painter.scale(1.0 / kScale, 1.0 / kScale);
      // Width 0 is a cosmetic pen, one pixel wide whatever the scale; a width of 1 would shrink to
      // a third.
      painter.setPen(QPen(QColor(0, 128, 0), 0));
      for (std::size_t k = 0; k < layout_->Squares.size(); ++k) {
        const TRect& r = layout_->Squares[k];
        // Moves runs parallel to Squares and needs an entry for each of them.
        const bool replaced = layout_->Moves[k] == TSquareMove::kReplaced;
        painter.setBrush(replaced ? QColor(255, 208, 0) : QColor(255, 0, 0));
        painter.drawRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
      }
      // Frame and caption are measured in widget pixels, so the scaling must end first.
      painter.restore();
    }
    if (best_ || parent_) {
      // The best decides the colour and the parent the dashes, so a layout that is both gets a
      // yellow dashed frame.
      QPen frame(best_ ? QColor(255, 208, 0) : QColor(53, 132, 228), kMark);
      if (parent_) frame.setStyle(Qt::DashLine);
      painter.setPen(frame);
      painter.setBrush(Qt::NoBrush);
      // Moved out by half the pen's width, the 2-pixel line covers just the margin and no square
      // at the edge.
      painter.drawRect(picture.adjusted(-kMark / 2, -kMark / 2, kMark / 2, kMark / 2));
    }
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(0, picture.bottom() + kMark, width(), 18),
                     Qt::AlignLeft | Qt::AlignVCenter, caption_);
  }

 private:
  const TPopulationModel::TLayout* layout_ = nullptr;
  bool best_ = false;
  bool parent_ = false;
  QString caption_;
};

TPopulationWindow::TPopulationWindow(TSearch& search, QWidget* parent)
    : QWidget(parent), search_(search) {
  setWindowTitle(German("populationName"));
  // The program ends with its main window, whether this one is open or not.
  setAttribute(Qt::WA_QuitOnClose, false);

  line_ = new QLabel(this);
  line_->setAccessibleName(German("populationName"));
  auto* grid = new QGridLayout;
  grid->setSpacing(6);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    views_[i] = new TLayoutView(this);
    views_[i]->setFocusPolicy(Qt::TabFocus);
    // Five to a row: view 7 goes to row 1, column 2.
    grid->addWidget(views_[i], static_cast<int>(i / 5), static_cast<int>(i % 5));
  }
  auto* legend = new QLabel(German("populationHelp"), this);
  legend->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(line_);
  layout->addLayout(grid);
  layout->addWidget(legend);

  timer_.setInterval(kRedrawMs);
  connect(&timer_, &QTimer::timeout, this, &TPopulationWindow::Tick);
  search_.AddObserver(this);
  Redraw();
}

TPopulationWindow::~TPopulationWindow() {
  // The search lives on, so it must forget this observer before the model and timer are destroyed.
  search_.RemoveObserver(this);
}

void TPopulationWindow::SearchCleared() {
  model_.SearchCleared();
  if (!timer_.isActive()) timer_.start();
}

void TPopulationWindow::SearchStarted() {
  model_.SearchStarted();
}

void TPopulationWindow::GenerationDone(const TGenerationRecord& record) {
  model_.GenerationDone(record);
}

void TPopulationWindow::PopulationScored(const TScoredPopulation& population) {
  model_.PopulationScored(population);
  // Starting a running timer would begin its interval anew, and generations arriving faster than
  // that would put off the redraw for ever.
  if (!timer_.isActive()) timer_.start();
}

void TPopulationWindow::Tick() {
  // The first tick after a change draws it, and the next finds the version unchanged and stops.
  if (model_.Version() == shown_) timer_.stop();  // nothing new: sleep
  Redraw();
}

// Indices count from 0 and the words from 1: with parent 3, layout 5 is called number 6, child of
// 4. A negative parent means a seeded generation and is tested first.
QString TPopulationWindow::LayoutName(std::size_t i) const {
  if (i >= model_.Layouts().size()) return {};
  const auto index = static_cast<std::int32_t>(i);
  QString role = model_.Parent() < 0 ? German("layoutSeeded")
                 : index == model_.Parent()
                     ? German("layoutParent")
                     : German("layoutChild", {{"parent", std::to_string(model_.Parent() + 1)}});
  if (index == model_.Best()) role += QStringLiteral(", ") + German("layoutBest");
  return German("layoutName", {{"number", std::to_string(i + 1)},
                               {"total", Number(model_.Layouts()[i].Total)},
                               {"role", role.toStdString()}});
}

QString TPopulationWindow::Line() const {
  if (model_.Layouts().empty()) return German("populationNone");
  const std::string generation = Number(model_.Generation());
  return model_.Parent() < 0
             ? German("populationSeeded", {{"generation", generation}})
             : German("populationBred", {{"generation", generation},
                                         {"parent", std::to_string(model_.Parent() + 1)}});
}

void TPopulationWindow::Redraw() {
  shown_ = model_.Version();
  line_->setText(Line());
  for (std::size_t i = 0; i < views_.size(); ++i) {
    const bool shown = i < model_.Layouts().size();
    const auto index = static_cast<std::int32_t>(i);
    const bool best = shown && index == model_.Best();
    // Views beyond the model's layouts are emptied, so nothing stays from an earlier search.
    views_[i]->Show(shown ? &model_.Layouts()[i] : nullptr, best, shown && index == model_.Parent(),
                    shown ? QString::fromStdString(std::to_string(i + 1) + ": " +
                                                   Number(model_.Layouts()[i].Total)) +
                                (best ? QStringLiteral(" ★") : QString())
                          : QString());
    views_[i]->setAccessibleName(shown ? LayoutName(i) : QString());
  }
}

}  // namespace rechtecke
