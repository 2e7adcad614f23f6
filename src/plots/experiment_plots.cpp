/*
 * Draws the charts of an experiment and saves them: median curves of the best total over
 * generations and over budgets, runtime distributions, and the rank diagram, sweep and grid where
 * the experiment yields them. The WriteExperimentPlots that takes a TRunSource drives it all: it
 * chooses the settings to show, has their curves computed from the runs, hands these to a chart
 * builder and passes the result through InCostsOf to Save. Both median charts share
 * AddMedianCurves, which reports how far the data reach, so their axis ranges are set only after
 * it has run.
 */
#include "plots/experiment_plots.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "engine/search.h"
#include "experiment/results.h"
#include "experiment/statistics.h"
#include "plot_parts.h"
#include "plots/chart_files.h"

namespace rechtecke {

namespace {

// Median curves with quartile bands (up to kMaxBands curves) on a log-log
// chart; the lowest and highest values drawn and the last x go to *lowest,
// *highest and *last.
void AddMedianCurves(QChart* chart, QAbstractAxis* x, QAbstractAxis* y,
                     const std::vector<TConvergenceCurve>& curves, std::size_t perProblem,
                     double* lowest, double* highest, std::int32_t* last) {
  // The chart functions repeat this test to decide whether their title mentions quartiles, so the
  // conditions have to stay the same.
  const bool bands = curves.size() <= kMaxBands;
  for (const TConvergenceCurve& curve : curves) {
    auto* median = new QLineSeries;
    median->setName(Q(curve.Name));
    median->setPen(CurvePen(curve.Setting, perProblem));
    // The extremes follow what is visible: Q1 and Q3 with bands, the median without. They only
    // widen the values the caller put in, which therefore act as the smallest extent of the axes.
    // Values pass through Drawn because a log axis has no place for a total of 0.
    for (const TConvergenceCurve::TPoint& p : curve.Points) {
      median->append(p.Generation, Drawn(p.Median));
      *highest = std::max(*highest, Drawn(bands ? p.Q3 : p.Median));
      *lowest = std::min(*lowest, Drawn(bands ? p.Q1 : p.Median));
      *last = std::max(*last, p.Generation);
    }
    if (bands) {
      // The band's edges belong to the chart: an area series does not own them.
      auto* lower = new QLineSeries(chart);
      auto* upper = new QLineSeries(chart);
      for (const TConvergenceCurve::TPoint& p : curve.Points) {
        lower->append(p.Generation, Drawn(p.Q1));
        upper->append(p.Generation, Drawn(p.Q3));
      }
      auto* band = new QAreaSeries(upper, lower);
      // The band takes its curve's colour at an alpha of 40 out of 255, so that overlapping bands
      // and the curves beneath them stay visible.
      QColor fill = median->pen().color();
      fill.setAlpha(40);
      band->setBrush(fill);
      band->setPen(Qt::NoPen);
      // A series has to be in the chart before it can be attached to an axis or has a legend
      // marker to hide. The band goes in ahead of its median, which is then painted on top of it.
      chart->addSeries(band);
      HideFromLegend(chart, band);
      band->attachAxis(x);
      band->attachAxis(y);
    }
    chart->addSeries(median);
    median->attachAxis(x);
    median->attachAxis(y);
  }
}

// A log axis of generations (x) or of totals (y).
QLogValueAxis* LogAxis(const QString& title) {
  // The axis has no parent until the caller's addAxis makes the chart its owner. The %g format
  // keeps long numbers short: 1000000 is labelled 1e+06.
  auto* axis = new QLogValueAxis;
  axis->setTitleText(title);
  axis->setLabelFormat(QStringLiteral("%g"));
  return axis;
}

}  // namespace
QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget, std::size_t perProblem) {
  auto* chart = new QChart;
  const bool bands = curves.size() <= kMaxBands;
  auto* x = LogAxis(QStringLiteral("generation (log scale)"));
  auto* y = LogAxis(QStringLiteral("best total overlap in px² (log scale; 0 drawn as 1)"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // Starting values for the extent: without any curves the chart still spans totals from 1 to 1000
  // and generations from 1 to 12.5.
  double lowest = 1, highest = 1000;
  std::int32_t last = 10;
  AddMedianCurves(chart, x, y, curves, perProblem, &lowest, &highest, &last);
  // The axis ends with the runs shown; the budget is drawn when it is within.
  const double right = last * 1.25;
  // Rounds up to a full decade: a highest value of 2500 has a logarithm of about 3.4, which
  // becomes 4 and gives 10000, while exactly 1000 stays 1000.
  const double top = std::pow(10.0, std::ceil(std::log10(highest)));
  const QPen dashed(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine);
  HideFromLegend(chart, Rule(chart, x, y, 1, DoneThreshold, right, DoneThreshold, dashed));
  // With a last generation of 8000 the axis ends at 10000, so a budget of 10000 is still drawn and
  // one of 20000 is only named in the title.
  const bool budgetShown = budget <= right;
  if (budgetShown) HideFromLegend(chart, Rule(chart, x, y, budget, 1, budget, top, dashed));
  x->setRange(1, right);
  y->setRange(1, top);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);  // shows the line style
  // The arg call with two strings fills %1 and %2 in one pass; each later call fills the lowest
  // number left, so the target must come before the budget note.
  chart->setTitle(
      QStringLiteral("Best total overlap per generation: median over the repetitions%1, up to "
                     "where the median run ended<br>%2; dashed: the target %3%4")
          .arg(bands ? QStringLiteral(", quartiles shaded") : QString(), Q(fixed))
          .arg(DoneThreshold)
          .arg(budgetShown ? QStringLiteral(" and the budget of %1 generations").arg(budget)
                           : QStringLiteral(" (budget: %1 generations)").arg(budget)));
  chart->legend()->setAlignment(Qt::AlignRight);
  return chart;
}

// Plots the same kind of curves as ConvergenceChart, but fits both axes to the data instead of
// starting them at 1, and always names the budget in the title without a line for it.
QChart* FixedBudgetChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget, std::size_t perProblem) {
  auto* chart = new QChart;
  const bool bands = curves.size() <= kMaxBands;
  auto* x = LogAxis(QStringLiteral("budget in generations (log scale)"));
  auto* y = LogAxis(QStringLiteral("best total overlap in px² (log scale; 0 drawn as 1)"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The axes fit the curves: from the first budget to the last, and the
  // decades that the totals drawn span (with the target among them).
  double lowest = kInfinite, highest = DoneThreshold;
  std::int32_t last = 10;
  AddMedianCurves(chart, x, y, curves, perProblem, &lowest, &highest, &last);
  const double top = std::pow(10.0, std::ceil(std::log10(highest)));
  // Rounds down to a full decade: a minimum of 40 gives 10. Taking the smaller of lowest and the
  // target keeps the target in view and also replaces the infinite start value when there are no
  // curves.
  const double bottom =
      std::pow(10.0, std::floor(std::log10(std::min<double>(lowest, DoneThreshold))));
  // Only the first curve is asked, so the axis fits when all curves begin at the same budget.
  const std::int32_t first = curves.empty() || curves.front().Points.empty()
                                 ? 1
                                 : curves.front().Points.front().Generation;
  HideFromLegend(chart, Rule(chart, x, y, first, DoneThreshold, last, DoneThreshold,
                             QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine)));
  // Keeps the range from being empty: if the only budget is 10, first and last are both 10 and the
  // axis runs from 10 to 11.
  x->setRange(first, std::max(last, first + 1));
  y->setRange(bottom, top);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setTitle(QStringLiteral("Fixed budget: the best total overlap after 10, 100, 1,000, ... "
                                 "generations and the budget of %1,<br>median over the "
                                 "repetitions%2; %3; dashed: the target %4")
                      .arg(budget)
                      .arg(bands ? QStringLiteral(", quartiles shaded") : QString(), Q(fixed))
                      .arg(DoneThreshold));
  return chart;
}

// Draws one step curve per entry, with shares on a linear axis because they can be 0. The number
// of targets only changes the wording of the title and the y axis; the shares themselves come
// ready in the curves.
QChart* EcdfChart(const std::vector<TEcdf>& curves, const std::string& fixed,
                  const std::vector<std::int32_t>& targets, std::int32_t budget,
                  std::size_t perProblem) {
  auto* chart = new QChart;
  const bool single = targets.size() == 1;
  QStringList ladder;
  for (const std::int32_t t : targets) ladder << QString::number(t);
  // An empty target list takes the wording for pairs, so front() is reached only when there is
  // exactly one target.
  chart->setTitle(
      single ? QStringLiteral("Runtime distribution to the target %1: share of runs whose best "
                              "total came to %1 or below by generation g<br>%2; dashed: the "
                              "budget of %3 generations")
                   .arg(targets.front())
                   .arg(Q(fixed))
                   .arg(budget)
             : QStringLiteral("Runtime distribution: share of (run, target) pairs reached by "
                              "generation g; dashed: the budget of %4 generations<br>%1<br>"
                              "targets %2 (from %3 up to the median first total)")
                   .arg(Q(fixed), ladder.join(QStringLiteral(", ")))
                   .arg(DoneThreshold)
                   .arg(budget));
  auto* x = new QLogValueAxis;
  x->setTitleText(QStringLiteral("generation g (log scale)"));
  x->setLabelFormat(QStringLiteral("%g"));
  auto* y = new QValueAxis;
  y->setTitleText(single ? QStringLiteral("share of runs that reached the target")
                         : QStringLiteral("share of (run, target) pairs reached"));
  y->setRange(0, 1);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The axis ends at the budget, which no run passes.
  std::int32_t last = std::max(10, budget);
  // Steps must be in order of generation, since back() is taken as the latest. The loop has to
  // finish before any line is built, because StepLine is given the common end of the axis.
  for (const TEcdf& curve : curves) {
    if (!curve.Steps.empty()) last = std::max(last, curve.Steps.back().Generation);
  }
  for (std::size_t i = 0; i < curves.size(); ++i) {
    auto* line = new QLineSeries;
    line->setName(Q(curves[i].Name));
    line->setPen(CurvePen(curves[i].Setting, perProblem));
    const TStepLine steps = StepLine(curves[i], last);
    for (std::size_t k = 0; k < steps.Generations.size(); ++k) {
      line->append(steps.Generations[k], steps.Shares[k]);
    }
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
  }
  HideFromLegend(chart, Rule(chart, x, y, budget, 0, budget, 1,
                             QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine)));
  x->setRange(1, last);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);  // shows the line style
  return chart;
}

namespace {

// What the title of a chart of one curve a setting says of the settings
// it leaves out.
std::string ShownNote(const std::string& fixed, std::size_t shown, std::size_t withRuns) {
  // With 12 of 40 settings shown, the note adds "; 12 of 40 settings shown, spread evenly" and so
  // on; with all of them shown the text stays as it is.
  if (shown == withRuns) return fixed;
  return fixed + "; " + std::to_string(shown) + " of " + std::to_string(withRuns) +
         " settings shown, spread evenly (the grid or sweep shows all)";
}

}  // namespace

void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment,
                          const std::vector<TRunResult>& runs,
                          const std::vector<std::int32_t>& targets,
                          const std::vector<std::string>& formats) {
  // The other overload takes its source by non-const reference, so the wrapper needs a name and
  // lives until the plots are written.
  TRunsInMemory source(runs);
  WriteExperimentPlots(dir, experiment, source, targets, formats);
}

void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                          const std::vector<std::int32_t>& targets,
                          const std::vector<std::string>& formats) {
  std::size_t withRuns = 0;
  // Fills withRuns as well, which the note on the next line needs. The same selection serves the
  // convergence, fixed-budget and two runtime distribution charts, so they show the same settings.
  const std::vector<std::size_t> shown = ShownSettings(experiment, kMaxCurves, &withRuns);
  const std::string fixed = ShownNote(FixedParameters(experiment), shown.size(), withRuns);
  const std::int32_t budget = experiment.Budget();
  const std::size_t per = experiment.SettingsPerProblem();
  Save(InCostsOf(experiment,
                 ConvergenceChart(ConvergenceCurves(experiment, runs, shown), fixed, budget, per)),
       dir, "convergence", formats);
  Save(InCostsOf(experiment,
                 FixedBudgetChart(FixedBudgetCurves(experiment, runs, shown), fixed, budget, per)),
       dir, "fixed-budget", formats);
  // Targets given by the caller replace the default ones. The ladder goes through EcdfTargets for
  // the pooled charts, but unchanged into the distributions over all problems.
  const std::vector<std::int32_t> ladder =
      targets.empty() ? DefaultTargets(experiment, runs) : targets;
  const std::vector<std::int32_t> pooled = EcdfTargets(experiment, runs, ladder);
  const std::vector<std::int32_t> hundred{DoneThreshold};
  // The second pass has the single target DoneThreshold, which makes EcdfChart switch to its
  // wording for one target.
  for (const auto& [chartTargets, name] :
       {std::pair{pooled, "ecdf"}, std::pair{hundred, "ecdf-100"}}) {
    Save(
        InCostsOf(experiment, EcdfChart(RuntimeDistributions(experiment, runs, chartTargets, shown),
                                        fixed, chartTargets, budget, per)),
        dir, name, formats);
  }
  if (experiment.ProblemCount() >= 2) {
    // One curve a search setting, over every problem's own targets.
    std::vector<std::size_t> searches;
    // Beyond kMaxCurves settings, the indices are spread evenly with the first and last included.
    // With a limit of 8 and 29 settings, j * 28 / 7 gives 0, 4, 8 up to 28. The step is then above
    // 1, so no index repeats; the limit must be at least 2 for the division.
    for (std::size_t j = 0; j < std::min(per, kMaxCurves); ++j) {
      searches.push_back(per <= kMaxCurves ? j : j * (per - 1) / (kMaxCurves - 1));
    }
    QChart* chart = EcdfChart(AggregatedDistributions(experiment, runs, ladder, searches), fixed,
                              pooled, budget, per);
    // Replaces the title set by EcdfChart, which describes the pooled targets. It uses the plain
    // fixed parameters, because the count of shown settings in the other note belongs to a
    // different selection.
    chart->setTitle(
        QStringLiteral("Runtime distribution over all %1 problems: the mean over the problems "
                       "of the share of<br>(run, target) pairs reached by generation g, each "
                       "problem with its targets from %2 up to its median first total<br>%3; "
                       "dashed: the budget of %4 generations (auc.csv: the area under each "
                       "curve)")
            .arg(experiment.ProblemCount())
            .arg(DoneThreshold)
            .arg(Q(FixedParameters(experiment)))
            .arg(budget));
    Save(InCostsOf(experiment, chart), dir, "ecdf-all", formats);
  }
  // Each of these three analyses may yield nothing for an experiment, and then no file is written
  // for it.
  if (const auto diagram = RankDiagram(experiment, runs)) SaveRankDiagram(*diagram, dir, formats);
  if (const auto sweep = Sweep(experiment, runs)) SaveSweep(experiment, *sweep, dir, formats);
  if (const auto grid = Grid(experiment, runs)) SaveGrid(*grid, dir, formats);
}

}  // namespace rechtecke
