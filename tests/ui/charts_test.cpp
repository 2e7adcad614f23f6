// The history window, the population window and the experiment plots on
// the offscreen platform.

#include <QAreaSeries>
#include <QChart>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "experiment/comparison.h"
#include "experiment/folder_reader.h"
#include "experiment/results.h"
#include "experiment/run_experiment.h"
#include "history/history_window.h"
#include "plots/experiment_plots.h"
#include "population/population_window.h"
#include "support/pixels.h"
#include "support/png_reader.h"
#include "toolkit/raster/png_file.h"
#include "toolkit/raster/tbitmap.h"
#include "window/fonts.h"
#include "window/tbutton.h"
#include "window/tform1.h"
#include "window/timage.h"
#include "window/tlabel.h"
#include "window/tscrollbar.h"

using namespace rechtecke;

namespace {

// rechtecke-trace's rows as history points.
std::vector<THistoryPoint> Trace(const QStringList& args) {
  QProcess trace;
  trace.start(QStringLiteral(RECHTECKE_TRACE), args);
  if (!trace.waitForFinished(120000) || trace.exitCode() != 0) return {};
  std::vector<THistoryPoint> points;
  const QList<QByteArray> lines = trace.readAllStandardOutput().split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const QList<QByteArray> f = lines[i].split(',');
    points.push_back({f.at(1).toInt(), f.at(3).toInt()});
  }
  return points;
}

// rechtecke-trace --population's rows: per generation its ten totals.
std::vector<std::vector<int>> TraceTotals(const QStringList& args) {
  QProcess trace;
  trace.start(QStringLiteral(RECHTECKE_TRACE), QStringList(args) << QStringLiteral("--population"));
  if (!trace.waitForFinished(120000) || trace.exitCode() != 0) return {};
  std::vector<std::vector<int>> rows;
  const QList<QByteArray> lines = trace.readAllStandardOutput().split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    std::vector<int> totals;
    const QList<QByteArray> f = lines[i].split(',');
    for (qsizetype k = 4; k < f.size(); ++k) totals.push_back(f.at(k).toInt());
    rows.push_back(totals);
  }
  return rows;
}

bool Finished(const TForm1& f) {
  return f.Label_Ready->text() == QStringLiteral("Programm bereit");
}

// Answers the modal dialogs of one save command as a user would: in the file
// dialog, goes to `folder`, picks `filter` and types `name`, then presses
// Return; any message box that follows (the overwrite question, a refusal)
// is answered with `answer` and its text kept.
class DialogDriver : public QObject {
 public:
  DialogDriver(QString folder, QString filter, QString name, QMessageBox::StandardButton answer)
      : folder_(std::move(folder)),
        filter_(std::move(filter)),
        name_(std::move(name)),
        answer_(answer) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &DialogDriver::Poll);
    timer_.start();
  }
  QStringList boxes;  // the texts of the message boxes answered
  bool typed = false;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (answered_.contains(box)) return;
      answered_ << box;
      boxes << box->text();
      QAbstractButton* button = box->button(answer_);
      QTimer::singleShot(0, box,
                         [box, button] { button != nullptr ? button->click() : box->reject(); });
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr) {
      if (typed) {  // still open after a "No": the user gives up
        dialog->reject();
        return;
      }
      typed = true;
      dialog->setDirectory(folder_);
      dialog->selectNameFilter(filter_);
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      edit->setText(name_);
      // Later, from the event loop: Return may open the overwrite question,
      // and this timer does not fire again while its own call runs.
      QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }
  }
  QTimer timer_;
  QList<QMessageBox*> answered_;
  QString folder_, filter_, name_;
  QMessageBox::StandardButton answer_;
};

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ChartsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(RegisterTahoma(), "fonts-wine is not installed"); }

  void init() {
    form_ = std::make_unique<TForm1>();
    history_ = std::make_unique<THistoryWindow>(form_->Search(), *form_->ImagePaint);
    form_->show();
    history_->show();
    QVERIFY(QTest::qWaitForWindowExposed(history_.get()));
  }
  void cleanup() {
    history_.reset();
    form_.reset();
  }

  // The history holds every generation's best total, as the trace prints
  // them; a new search starts it afresh, a delete leaves it; the redraw timer
  // stops once the search has ended.
  void historyFollowsTheSearch() {
    TForm1& f = *form_;
    QCOMPARE(history_->History().Points().size(), 0u);
    f.Button_createRecht->click();
    QTRY_VERIFY_WITH_TIMEOUT(Finished(f), 60000);
    const auto first = Trace({});
    QVERIFY(first.size() > 10);
    QVERIFY(history_->History().Points() == first);
    QTRY_VERIFY_WITH_TIMEOUT(!history_->Redrawing(), 2000);

    // The second search, at N 19, starts from where the random sequence stands.
    QTest::keyClick(f.ScrollBar_Numbers, Qt::Key_Left);
    const std::uint32_t state = f.Search().Random().State();
    f.Button_createRecht->click();
    QTRY_VERIFY_WITH_TIMEOUT(Finished(f), 60000);
    const auto second = Trace({"--numbers", "19", "--seed", QString::number(state)});
    QVERIFY(second.size() > 1);
    const auto& kept = history_->History().Points();
    QVERIFY(kept == second);

    const auto before = kept;
    f.Button_delete->click();
    QTest::qWait(100);
    QVERIFY(history_->History().Points() == before);
  }

  // "Population" beside the window: after every generation its ten
  // layouts name the totals the engine gave them (rechtecke-trace
  // --population), the best and the parent as the search had them; a
  // delete empties it; its timer stops when the search does.
  void populationFollowsTheSearch() {
    TForm1& f = *form_;
    TPopulationWindow window(f.Search());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Line(), QStringLiteral("Noch keine Generation."));

    const auto expected = TraceTotals({"--numbers", "21", "--size", "25", "--mutate", "5"});
    QVERIFY(expected.size() > 20);
    struct TProbe final : TSearchObserver {
      TPopulationWindow* Window = nullptr;
      std::vector<std::vector<int>> Seen;
      std::vector<QString> Names;
      void SearchStarted() override {}
      void GenerationDone(const TGenerationRecord& /*record*/) override {
        Window->Redraw();  // as the timer would show it now
        std::vector<int> totals;
        static const QRegularExpression name(
            QStringLiteral("^Anordnung (\\d+): Summe ([0-9.]+), "));
        for (std::size_t i = 0; i < kPopulationSize; ++i) {
          const QRegularExpressionMatch m = name.match(Window->LayoutName(i));
          if (!m.hasMatch() || m.captured(1).toUInt() != i + 1) return;
          totals.push_back(m.captured(2).remove(QLatin1Char('.')).toInt());
        }
        Seen.push_back(totals);
        if (Seen.size() == 2) {
          for (std::size_t i = 0; i < kPopulationSize; ++i) Names.push_back(Window->LayoutName(i));
        }
      }
    } probe;
    probe.Window = &window;
    f.Search().AddObserver(&probe);
    QTest::keyClick(f.ScrollBar_Numbers, Qt::Key_Right);
    for (int i = 0; i < 5; ++i) QTest::keyClick(f.ScrollBar_Size, Qt::Key_Left);
    for (int i = 0; i < 4; ++i) QTest::keyClick(f.ScrollBar_Mutate, Qt::Key_Right);
    f.Button_createRecht->click();
    QTRY_VERIFY_WITH_TIMEOUT(Finished(f), 60000);
    f.Search().RemoveObserver(&probe);
    QCOMPARE(probe.Seen.size(), expected.size());
    QVERIFY(probe.Seen == expected);

    // Generation 2: one parent, nine children of it, the best marked.
    const int parent = static_cast<int>(std::min_element(expected[0].begin(), expected[0].end()) -
                                        expected[0].begin());
    const int best = static_cast<int>(std::min_element(expected[1].begin(), expected[1].end()) -
                                      expected[1].begin());
    for (int i = 0; i < kPopulationSize; ++i) {
      const QString& n = probe.Names[static_cast<std::size_t>(i)];
      QVERIFY2(n.contains(i == parent ? QStringLiteral("Elternteil")
                                      : QStringLiteral("Kind von Anordnung %1").arg(parent + 1)),
               qPrintable(n));
      QCOMPARE(n.endsWith(QStringLiteral("die beste, wird behalten")), i == best);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.Redrawing(), 2000);
    f.Button_delete->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.Line(), QStringLiteral("Noch keine Generation."), 2000);
  }

  void historyStaysBounded() {
    THistory h;
    constexpr std::int32_t kFed = 1'000'000;
    for (std::int32_t g = 1; g <= kFed; ++g) h.Add(g, kFed - g);
    const auto& points = h.Points();
    QVERIFY(points.size() <= THistory::kCapacity + 1);
    QVERIFY(points.capacity() * sizeof(THistoryPoint) <= 1024 * 1024);
    QCOMPARE(points.front(), (THistoryPoint{1, kFed - 1}));
    QCOMPARE(points.back(), (THistoryPoint{kFed, 0}));
    // Evenly spaced on the stride, and every point one that was fed.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      QCOMPARE(points[i].Generation, 1 + static_cast<std::int32_t>(i) * h.Stride());
      QCOMPARE(points[i].BestTotal, kFed - points[i].Generation);
    }
    QVERIFY(points.size() > THistory::kCapacity / 2);  // thinned no more than needed
    const auto sample = h.Sample(100);
    QCOMPARE(sample.size(), 100u);
    QCOMPARE(sample.front(), points.front());
    QCOMPARE(sample.back(), points.back());
    h.Clear();
    QCOMPARE(h.Points().size(), 0u);
    QCOMPARE(h.Stride(), 1);
  }

  void savesPictureAndChart() {
    TForm1& f = *form_;
    QTemporaryDir dir;
    // Before any search: the black control.
    history_->SavePicture(dir.filePath("blank.png"));
    const auto blank = ReadPng(dir.filePath("blank.png").toStdString());
    QCOMPARE(blank->Width(), 409);
    QCOMPARE(PixelAt(*blank, 200, 200), 0xFF000000u);

    f.Button_createRecht->click();
    QTRY_VERIFY_WITH_TIMEOUT(Finished(f), 60000);
    history_->SavePicture(dir.filePath("picture.png"));
    const auto saved = ReadPng(dir.filePath("picture.png").toStdString());
    const TBitmap& shown = *f.ImagePaint->Picture();
    QCOMPARE(saved->Width(), shown.Width());
    QCOMPARE(saved->Height(), shown.Height());
    for (std::int32_t y = 0; y < shown.Height(); ++y) {
      for (std::int32_t x = 0; x < shown.Width(); ++x) {
        if (PixelAt(*saved, x, y) != PixelAt(shown, x, y))
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
      }
    }
    history_->SaveChart(dir.filePath("chart.svg"));
    history_->SaveChart(dir.filePath("chart.png"));
    QVERIFY(QSvgRenderer(dir.filePath("chart.svg")).isValid());
    QVERIFY(!QImage(dir.filePath("chart.png")).isNull());
  }

  // The save commands as a user meets them in Qt's dialog.
  void saveDialogsAddTheExtensionAskBeforeOverwritingAndWriteEachFormat() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("my.folder");
    QVERIFY(QDir().mkpath(folder));
    const auto at = [&folder](const char* name) { return folder + QLatin1Char('/') + name; };

    // A name without an extension gets the chosen filter's, in a dotted folder.
    {
      DialogDriver driver(folder, QStringLiteral("SVG-Grafik (*.svg)"), "chart2", QMessageBox::No);
      history_->AskToSaveChart();
      QVERIFY(driver.typed);
      QVERIFY(driver.boxes.isEmpty());
    }
    QVERIFY(QSvgRenderer(at("chart2.svg")).isValid());
    QVERIFY(!QFileInfo::exists(at("chart2")));

    // The same name again: the overwrite question comes first; "No" leaves
    // the file as it was.
    QFile::resize(at("chart2.svg"), 10);
    const QByteArray before = FileBytes(at("chart2.svg"));
    {
      DialogDriver driver(folder, QStringLiteral("SVG-Grafik (*.svg)"), "chart2", QMessageBox::No);
      history_->AskToSaveChart();
      QCOMPARE(driver.boxes.size(), 1);
      QVERIFY2(driver.boxes.constFirst().contains(QLatin1String("chart2.svg")),
               qPrintable(driver.boxes.constFirst()));
    }
    QCOMPARE(FileBytes(at("chart2.svg")), before);
    {
      DialogDriver driver(folder, QStringLiteral("SVG-Grafik (*.svg)"), "chart2", QMessageBox::Yes);
      history_->AskToSaveChart();
      QCOMPARE(driver.boxes.size(), 1);
    }
    QVERIFY(QSvgRenderer(at("chart2.svg")).isValid());

    // Every format of both commands, read back; the format follows the
    // name's extension, also against the chosen filter.
    struct Case {
      bool chart;
      const char* filter;
      const char* name;
      const char* written;
      QByteArray format;  // as QImageReader names it; empty for SVG and PDF
    };
    const Case cases[] = {
        {false, "PNG-Bild (*.png)", "bild", "bild.png", "png"},
        {false, "JPEG-Bild (*.jpg *.jpeg)", "bild", "bild.jpg", "jpeg"},
        {false, "PNG-Bild (*.png)", "bild2.jpeg", "bild2.jpeg", "jpeg"},
        {false, "BMP-Bild (*.bmp)", "bild", "bild.bmp", "bmp"},
        {true, "PNG-Bild (*.png)", "chart", "chart.png", "png"},
        {true, "PDF-Dokument (*.pdf)", "chart", "chart.pdf", ""},
        {true, "SVG-Grafik (*.svg)", "chart3.PNG", "chart3.PNG", "png"},
    };
    for (const Case& c : cases) {
      DialogDriver driver(folder, QString::fromUtf8(c.filter), c.name, QMessageBox::No);
      c.chart ? history_->AskToSaveChart() : history_->AskToSavePicture();
      QVERIFY2(driver.boxes.isEmpty(), qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") +
                                                  driver.boxes.join(QLatin1Char('|'))));
      const QString path = at(c.written);
      QVERIFY2(QFileInfo::exists(path), c.written);
      if (!c.format.isEmpty()) {
        QImageReader reader(path);
        QCOMPARE(reader.format(), c.format);
        QVERIFY(!reader.read().isNull());
        if (!c.chart) QCOMPARE(QImage(path).size(), QSize(409, 393));
      }
    }
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {at("chart.pdf")});
    QVERIFY(pdfinfo.waitForFinished(10000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    QCOMPARE(pdfinfo.exitCode(), 0);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(info));

    // Another extension is refused in a message box naming the allowed ones,
    // and nothing is written.
    for (const bool chart : {false, true}) {
      DialogDriver driver(folder, QStringLiteral("PNG-Bild (*.png)"), "bild.gif", QMessageBox::Ok);
      chart ? history_->AskToSaveChart() : history_->AskToSavePicture();
      QCOMPARE(driver.boxes.size(), 1);
      QVERIFY2(driver.boxes.constFirst().contains(chart ? ".svg, .png, .pdf"
                                                        : ".png, .jpg, .jpeg, .bmp"),
               qPrintable(driver.boxes.constFirst()));
    }
    QVERIFY(!QFileInfo::exists(at("bild.gif")));
  }

  // The status line has a row of its own and shows the largest numbers
  // whole at the window's size; narrower, it shortens them and keeps the
  // whole text as a tooltip.
  void statusLineNeverCutsItsText() {
    history_->ShowLine(2147483647, 2147483647, 100000);
    const TElidedLabel& line = history_->StatusLine();
    QCOMPARE(line.text(), line.FullText());
    QVERIFY(line.FullText().contains(QLatin1String("2147483647")));
    const int needed = line.fontMetrics().horizontalAdvance(line.FullText());
    QVERIFY2(needed <= line.contentsRect().width(),
             qPrintable(QStringLiteral("%1 pixels of text in %2")
                            .arg(needed)
                            .arg(line.contentsRect().width())));
    QVERIFY(line.toolTip().isEmpty());
    for (const QPushButton* button : history_->findChildren<QPushButton*>()) {
      QVERIFY(line.geometry().bottom() < button->geometry().top());
    }

    // For the record: the window at its largest numbers.
    history_->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/history-largest.png"));

    history_->resize(300, history_->height());
    QTRY_VERIFY(line.width() < needed);
    QVERIFY(line.text() != line.FullText());
    QVERIFY(line.text().endsWith(QChar(0x2026)));
    QVERIFY(line.fontMetrics().horizontalAdvance(line.text()) <= line.contentsRect().width());
    QCOMPARE(line.toolTip(), line.FullText());
  }

  // A small experiment: files that parse, and series with the expected
  // counts and points.
  void experimentPlots() {
    QTemporaryDir dir;
    TExperiment e;
    e.Numbers = {8};
    e.Sizes = {20};
    e.Mutates = {0, 2, 4};
    e.Repeat = 3;
    RunExperiment(e, dir.path().toStdString(), {.Jobs = 2, .Version = "test"});
    const std::vector<TRunResult> runs = ReadExperimentFolder(dir.path().toStdString()).Runs;
    WriteExperimentPlots(dir.path().toStdString(), e, runs);
    for (const char* name : {"convergence", "fixed-budget", "ecdf", "ecdf-100", "sweep"}) {
      QVERIFY2(QSvgRenderer(dir.filePath(QStringLiteral("%1.svg").arg(name))).isValid(), name);
      QVERIFY2(!QImage(dir.filePath(QStringLiteral("%1.png").arg(name))).isNull(), name);
    }
    QVERIFY(!QFileInfo::exists(dir.filePath("grid.svg")));  // one parameter varies

    // Convergence: each curve ends where the median run of its setting ended.
    const auto curves = ConvergenceCurves(e, runs);
    QCOMPARE(curves.size(), 3u);
    QCOMPARE(curves[1].Name, std::string("M 2"));
    std::vector<std::int32_t> lengths;
    for (int k = 3; k < 6; ++k) lengths.push_back(runs[static_cast<std::size_t>(k)].Generations);
    std::sort(lengths.begin(), lengths.end());
    QCOMPARE(curves[1].Points.back().Generation, lengths[1]);
    QCOMPARE(curves[1].Points.front().Generation, 1);
    for (const auto& p : curves[1].Points) QVERIFY(p.Q1 <= p.Median && p.Median <= p.Q3);
    std::unique_ptr<QChart> convergence(
        ConvergenceChart(curves, FixedParameters(e), 100000, e.SettingsPerProblem()));
    // A median line and a band per setting, and the target line; the axis
    // ends with the runs, far below the budget, which is left out.
    QCOMPARE(convergence->series().size(), 6 + 1);
    const auto* axis = qobject_cast<QLogValueAxis*>(convergence->axes(Qt::Horizontal).front());
    std::int32_t longest = 10;  // the axis shows ten generations at least
    for (const auto& c : curves) longest = std::max(longest, c.Points.back().Generation);
    QCOMPARE(axis->max(), longest * 1.25);
    // Past five settings, no bands: they would blur into one.
    std::vector<TConvergenceCurve> many(6, curves[0]);
    std::unique_ptr<QChart> crowded(
        ConvergenceChart(many, FixedParameters(e), 10, e.SettingsPerProblem()));
    QCOMPARE(crowded->series().size(), 6 + 2);  // and the budget, now within the axis
    QVERIFY(convergence->title().contains(QStringLiteral("N 8, S 20, V 10")));
    std::size_t medians = 0;
    for (QAbstractSeries* s : convergence->series()) {
      auto* line = qobject_cast<QLineSeries*>(s);
      if (line == nullptr || line->name().isEmpty()) continue;
      QCOMPARE(static_cast<std::size_t>(line->count()), curves[medians].Points.size());
      ++medians;
    }
    QCOMPARE(medians, 3u);

    // Runtime distribution: it rises to the share of (run, target) pairs
    // that were reached, here all, since every run finished.
    const std::vector<std::int32_t> targets{100, 1000};
    const auto ecdf = RuntimeDistributions(e, runs, targets);
    QCOMPARE(ecdf.size(), 3u);
    for (const TEcdf& curve : ecdf) {
      QVERIFY(!curve.Steps.empty());
      QCOMPARE(curve.Steps.back().Share, 1.0);
      for (std::size_t k = 1; k < curve.Steps.size(); ++k) {
        QVERIFY(curve.Steps[k].Generation > curve.Steps[k - 1].Generation);
        QVERIFY(curve.Steps[k].Share > curve.Steps[k - 1].Share);
      }
    }

    // The pooled distribution counts targets from 100 up to the median first
    // total: above it, most runs reach a target at the start.
    std::vector<TRunResult> starts(3);
    for (std::size_t k = 0; k < starts.size(); ++k) starts[k].History = {{1, 400 + 300 * int(k)}};
    QCOMPARE(EcdfTargets(starts, {100, 200, 500, 1000, 2000}),
             (std::vector<std::int32_t>{100, 200, 500}));  // the median is 700
    QCOMPARE(EcdfTargets(starts, {1000, 2000}), (std::vector<std::int32_t>{100}));

    // Sweep: ERT, medians and success per value; the title names the
    // reference and never a "fastest" setting.
    const auto sweep = Sweep(e, runs);
    QVERIFY(sweep.has_value());
    QCOMPARE(sweep->Points.size(), 3u);
    QCOMPARE(sweep->Points[2].Value, 4);
    int references = 0;
    for (const TSweep::TPoint& p : sweep->Points) {
      references += p.Reference ? 1 : 0;
      QCOMPARE(p.SuccessPercent, 100.0);
      QVERIFY(p.SuccessLowPercent < 100.0 && p.SuccessHighPercent == 100.0);
    }
    QCOMPARE(references, 1);
    for (const TSweep::TPoint& p : sweep->Points) {
      QVERIFY(p.ErtLow <= p.Ert && p.Ert <= p.ErtHigh);
      QVERIFY(!p.MedianInterval);  // three runs are too few for it
    }
    QVERIFY(sweep->Points[0].Reference);  // the first of the list, fixed before the runs
    const TSweepCharts charts = SweepCharts(*sweep);
    std::unique_ptr<QChart> above(charts.Generations), below(charts.Finished);
    QVERIFY(above->title().contains(QStringLiteral("reference (fixed before the runs): M = 0")));
    QVERIFY(!above->title().contains(QStringLiteral("fastest")));
    // Below: the rates, a Wilson bar each, and the two segments between them.
    QCOMPARE(below->series().size(), 1 + 3 + 2);
    // Each value of N is a problem of its own: nothing is compared.
    TExperiment byNumbers = e;
    byNumbers.Numbers = {8, 9};
    byNumbers.Mutates = {0};
    std::vector<TRunResult> twoProblems(runs.begin(), runs.begin() + 6);
    const auto across = Sweep(byNumbers, twoProblems);
    QVERIFY(across && across->AcrossProblems);
    for (const TSweep::TPoint& p : across->Points) QVERIFY(!p.Reference);

    e.Sizes = {20, 25};  // two parameters vary: no sweep, a grid
    QVERIFY(!Sweep(e, runs).has_value());
    QTemporaryDir gridDir;
    TExperiment g;
    g.Numbers = {6, 8};
    g.Mutates = {0, 2, 4};
    g.Repeat = 2;
    RunExperiment(g, gridDir.path().toStdString(), {.Jobs = 2, .Version = "test"});
    const std::vector<TRunResult> gridRuns =
        ReadExperimentFolder(gridDir.path().toStdString()).Runs;
    const auto grid = Grid(g, gridRuns);
    QVERIFY(grid.has_value());
    QCOMPARE(grid->Columns, (std::vector<std::int32_t>{0, 2, 4}));
    QCOMPARE(grid->Rows, (std::vector<std::int32_t>{6, 8}));
    const auto compared = CompareSettings(g, gridRuns);
    const TGrid::TCell& last = grid->Cells[1][2];  // N 8, M 4: the last setting
    QCOMPARE(last.Ert, compared[5].Ert);
    QCOMPARE(last.Runs, 2);
    QVERIFY(grid->Ratios);
    // Each row is a problem: its cells against its own reference, M 0.
    QVERIFY(grid->Cells[1][0].Reference && !last.Reference);
    QCOMPARE(last.Ratio, compared[5].Ert / compared[3].Ert);
    QCOMPARE(grid->Cells[1][0].Ratio, 1.0);
    QCOMPARE(last.ToldApart, !compared[5].Indistinguishable);
    QVERIFY(!grid->Cells[1][0].ToldApart);  // the reference is not told apart from itself
    WriteExperimentPlots(gridDir.path().toStdString(), g, gridRuns);
    QVERIFY(QSvgRenderer(gridDir.filePath("grid.svg")).isValid());
    QVERIFY(!QImage(gridDir.filePath("grid.png")).isNull());
    QVERIFY(!QFileInfo::exists(gridDir.filePath("sweep.svg")));

    // A setting that never finished against a reference that did: an
    // infinite ratio, painted in a colour of its own, not the scale's end.
    QTemporaryDir endless;
    TExperiment h;
    h.Numbers = {24};
    h.Variations = {3, 10};
    h.Mutates = {2, 50};
    h.Repeat = 3;
    h.MaxGenerations = 300;
    h.ReferenceVariation = 3;
    h.ReferenceMutate = 2;
    RunExperiment(h, endless.path().toStdString(), {.Jobs = 2, .Version = "test"});
    const std::vector<TRunResult> endlessRuns =
        ReadExperimentFolder(endless.path().toStdString()).Runs;
    const auto hGrid = Grid(h, endlessRuns);
    QVERIFY(hGrid.has_value());
    QVERIFY(std::isinf(hGrid->Cells[0][1].Ratio));   // V 3, M 50 never finished
    QVERIFY(std::isfinite(hGrid->Cells[0][0].Ert));  // its reference did
    WriteExperimentPlots(endless.path().toStdString(), h, endlessRuns);
    const QImage picture(endless.filePath("grid.png"));
    QVERIFY(!picture.isNull());
    // Inside the cell of row 0, column 1 of the 700 x 490 area at (110, 70)
    // of the 960 x 640 picture, clear of its text and outlines.
    const double scale = picture.width() / 960.0;
    const QColor cell = picture.pixelColor(static_cast<int>((110 + 350 + 30) * scale),
                                           static_cast<int>((70 + 30) * scale));
    QCOMPARE(cell.rgb(), QColor(0x54, 0x27, 0x8f).rgb());
  }

 private:
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<THistoryWindow> history_;
};

QTEST_MAIN(ChartsTest)
#include "charts_test.moc"
