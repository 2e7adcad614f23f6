/*
 * Turns an experiment's runs into the texts of its result files and writes them as one set.
 * WriteResultFiles gives each file a sink that writes and checksums at once, then lets
 * BuildResults hand its rows to TCsvRows, whose methods format them with the row helpers above it.
 * The order matters: headers go in when TCsvRows is made, rows next, and the checksums are taken
 * only after the last text is in its sink. A failed write is remembered by its sink and reported
 * at the end. SummaryCsv and EstimatedOutputBytes need no files: one returns the summary as a
 * string, the other predicts the size of the output.
 */
#include "experiment/results.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/scoring.h"
#include "experiment/folder_format.h"
#include "experiment/numbers.h"
#include "experiment/result_rows.h"
#include "toolkit/crc.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

namespace {

// Microseconds (whole, or a quantile of whole ones) as exact seconds.
std::string Seconds(double microseconds) {
  // Moves the decimal point six places as text rather than dividing by 1e6, so no digit is lost to
  // rounding beyond what FormatNumber gives.
  std::string digits = FormatNumber(microseconds);
  auto point = digits.find('.');
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  std::string whole = digits.substr(0, point);
  // Pads to at least seven digits so that one is still left before the point once six are cut off:
  // 1500 becomes 0001500, then 0 and 001500, and in the end 0.0015. The min keeps the unsigned
  // subtraction from wrapping for numbers longer than seven digits.
  whole.insert(0, 7 - std::min<std::size_t>(whole.size(), 7), '0');
  // The last six whole digits go in front of the fraction there already was, as a median may lie
  // between two whole microseconds: 1500000.5 gives 500000 followed by 5, so 1.5000005.
  fraction = whole.substr(whole.size() - 6) + fraction;
  whole.erase(whole.size() - 6);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  // Whole seconds lose the point as well: 2000000 gives 2, and 0 gives 0.
  return fraction.empty() ? whole : whole + "." + fraction;
}

// A setting's variation and mutate, under the given names, and its
// algorithm where the files name it (the row's first setting, or its
// second, `which` 1).
template <std::size_t N>
TCsvRow<N>& SetSearch(TCsvRow<N>& row, const TExperiment& e, const TSetting& s,
                      std::size_t which = 0, const char* variation = "variation",
                      const char* mutate = "mutate") {
  row.SetAlgorithm(which, e.Algorithms[s.Algorithm].Text());
  // An algorithm for which Moves is false leaves the variation and mutate columns unset, so their
  // values in the setting do not show up in the file.
  if (!e.Moves(s.Algorithm)) return row;
  return row.Set(variation, std::to_string(s.Variation)).Set(mutate, std::to_string(s.Mutate));
}

// A setting's columns of a row: its problem and its search.
template <std::size_t N>
TCsvRow<N>& SetSetting(TCsvRow<N>& row, const TExperiment& e, const TSetting& s) {
  row.Set("numbers", std::to_string(s.Numbers)).Set("size", std::to_string(s.Size));
  return SetSearch(row, e, s);
}

// An absent value becomes an empty field, which keeps it apart from a measured 0.
std::string Optional(const std::optional<double>& value) {
  return value ? FormatNumber(*value) : std::string();
}

// The result carries only its run number; the setting and the repetition are worked out from it
// through the experiment. The seed is taken from the repetition alone, so runs of two settings
// with the same repetition show the same seed.
std::string RunsRow(const TExperiment& experiment, const TRunResult& r) {
  const TSetting s = experiment.SettingAt(static_cast<std::size_t>(experiment.SettingIndex(r.Run)));
  const std::int32_t repetition = experiment.Repetition(r.Run);
  TCsvRow row(kRunsFormat, FileStyle(experiment));
  SetSetting(row, experiment, s)
      .Set("run", std::to_string(r.Run))
      .Set("repetition", std::to_string(repetition))
      .Set("seed", std::to_string(experiment.StartState(repetition)))
      .Set("generations", std::to_string(r.Generations))
      .Set("best_total", std::to_string(r.BestTotal))
      .Set("finished", r.Finished ? "1" : "0")
      .Set("seconds", Seconds(static_cast<double>(r.Microseconds)));
  return row.Text();
}

// Passes text on to a file while keeping a running CRC-32C of it, so the checksum needs no second
// read of the file. Without a file it only keeps the checksum. The file is not closed here: it
// belongs to the caller.
class TSink {
 public:
  explicit TSink(std::FILE* file = nullptr) : file_(file) {}
  void Put(std::string_view text) {
    // The checksum so far is handed back in, so that many small pieces give the same value as the
    // whole text in one call.
    crc_ = Crc32c(text, crc_);
    if (file_ != nullptr && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
      // Never set back to true: one short write marks the file as failed, whatever succeeds later.
      // The checksum goes on counting the text that was meant to be written.
      written_ = false;
    }
  }
  std::uint32_t Crc() const { return crc_; }
  bool Written() const { return written_; }

 private:
  std::FILE* file_;
  std::uint32_t crc_ = 0;
  bool written_ = true;
};

// The sinks of a result set, one a file, in the order of its names
// (ResultSetFiles): a file is reached by its format's name, and one that
// the set leaves out (the ranking's, for a single problem) takes what is
// put into it and drops it.
class TResultSinks {
 public:
  // Pairs names and files by index. `files` may be longer than `names`: WriteResultFiles has the
  // checksum list's own file at the end, which gets no sink. `names` is kept by reference and must
  // outlive this object.
  TResultSinks(const std::vector<const char*>& names, const std::vector<std::FILE*>& files)
      : names_(names) {
    for (std::size_t i = 0; i < names.size(); ++i) sinks_.emplace_back(files[i]);
  }
  // The reference stays good for the life of this object, since no sink is added after the
  // constructor; TCsvRows relies on that. The names are compared by their text, not by pointer.
  TSink& operator[](std::string_view name) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (name == names_[i]) return sinks_[i];
    }
    return dropped_;
  }
  // checksums.csv's text: every file's CRC-32C, in the order of the names.
  std::string Checksums() const {
    std::string list = kChecksumsFormat.Header();
    for (std::size_t i = 0; i < names_.size(); ++i) {
      // Eight hex digits and the closing zero byte; a small checksum is padded, so 0x1a2b is
      // written as 00001a2b.
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", sinks_[i].Crc());
      list += TCsvRow(kChecksumsFormat).Set("file", names_[i]).Set("crc32c", hex).Text();
    }
    return list;
  }
  bool Written() const {
    return std::all_of(sinks_.begin(), sinks_.end(), [](const TSink& s) { return s.Written(); });
  }

 private:
  const std::vector<const char*>& names_;
  std::vector<TSink> sinks_;
  TSink dropped_;
};

// A row of summary.csv.
std::string SummaryRow(const TExperiment& experiment, const TSettingSummary& s) {
  TCsvRow row(kSummaryFormat, FileStyle(experiment));
  SetSetting(row, experiment, s.Setting)
      .Set("runs", std::to_string(s.Runs))
      .Set("finished", std::to_string(s.Finished))
      .Set("generations_median", Optional(s.GenerationsMedian))
      .Set("generations_q1", Optional(s.GenerationsQ1))
      .Set("generations_q3", Optional(s.GenerationsQ3))
      .Set("best_total_median", Optional(s.BestTotalMedian))
      .Set("best_total_min", Optional(s.BestTotalMin))
      .Set("best_total_max", Optional(s.BestTotalMax))
      .Set("seconds_median", s.MicrosecondsMedian ? Seconds(*s.MicrosecondsMedian) : "");
  // These bounds follow from the problem and the area's width and height, not from the runs, so
  // they are filled in for a setting without runs too.
  const TProblemBounds bounds =
      ProblemBounds(s.Setting.Numbers, s.Setting.Size, experiment.Width, experiment.Height);
  row.Set("overlap_free_possible", bounds.OverlapFree ? "1" : "0")
      .Set("total_lower_bound", std::to_string(bounds.TotalAtLeast));
  // Without a success rate the row ends here and the columns below stay unset. Past this line
  // ErtInterval is read without a check, so a summary that has Success must have ErtInterval as
  // well; GenerationsAllInterval may still be missing and is tested on its own.
  if (!s.Success) return row.Text();
  row.Set("success_rate", FormatNumber(s.Success->Rate))
      .Set("success_low", FormatNumber(s.Success->Low))
      .Set("success_high", FormatNumber(s.Success->High))
      .Set("ert", Optional(s.Ert))
      .Set("generations_all_median", Optional(s.GenerationsAllMedian))
      .Set("ert_low", FormatNumber(s.ErtInterval->Low))
      .Set("ert_high", FormatNumber(s.ErtInterval->High))
      .Set("ert_interval", kErtIntervalMethod);
  if (s.GenerationsAllInterval) {
    row.Set("generations_all_low", FormatNumber(s.GenerationsAllInterval->Low))
        .Set("generations_all_high", FormatNumber(s.GenerationsAllInterval->High));
  }
  return row.Text();
}

std::string ComparisonRow(const TExperiment& experiment, const TComparison& c) {
  TCsvRow row(kComparisonFormat, FileStyle(experiment));
  SetSetting(row, experiment, experiment.SettingAt(c.Setting));
  // Only the search of the other setting is added, under its own column names and as the row's
  // second algorithm: both settings belong to one problem, whose numbers and size are already in
  // the row.
  SetSearch(row, experiment, experiment.SettingAt(c.Other), 1, "other_variation", "other_mutate")
      .Set("p_value", FormatNumber(c.P))
      .Set("p_holm", FormatNumber(c.PHolm))
      .Set("a12", FormatNumber(c.A12))
      .Set("indistinguishable", c.Indistinguishable ? "1" : "0")
      .Set("a12_low", FormatNumber(c.A12Bounds.Low))
      .Set("a12_high", FormatNumber(c.A12Bounds.High))
      .Set("power_a12_042", FormatNumber(c.Power));
  // A comparison without a ratio keeps its row and leaves the three ratio columns unset.
  if (c.Ratio) {
    row.Set("ert_ratio", FormatNumber(c.Ratio->Ratio))
        .Set("ert_ratio_low", FormatNumber(c.Ratio->Interval.Low))
        .Set("ert_ratio_high", FormatNumber(c.Ratio->Interval.High));
  }
  return row.Text();
}

// The result files as a receiver of the rows: each kind of row formatted
// into its file's sink.
class TCsvRows final : public TResultRows {
 public:
  // Looks up each sink once by name, so the row methods can write straight to it. The experiment
  // and the sinks are held by reference and must outlive this object. Putting the headers in here
  // makes them the first text of their files, even when no row follows.
  TCsvRows(const TExperiment& experiment, TResultSinks& sinks)
      : experiment_(experiment),
        style_(FileStyle(experiment)),
        runs_(sinks[kRunsFormat.Name]),
        history_(sinks[kHistoryFormat.Name]),
        summary_(sinks[kSummaryFormat.Name]),
        targets_(sinks[kTargetsFormat.Name]),
        budgets_(sinks[kBudgetsFormat.Name]),
        comparison_(sinks[kComparisonFormat.Name]),
        omnibus_(sinks[kOmnibusFormat.Name]),
        area_(sinks[kAreaFormat.Name]),
        ranking_(sinks[kRankingFormat.Name]),
        friedman_(sinks[kFriedmanFormat.Name]),
        postHoc_(sinks[kPostHocFormat.Name]) {
    const auto header = [this](TSink& sink, const auto& format) {
      sink.Put(format.Header(style_));
    };
    header(runs_, kRunsFormat);
    header(history_, kHistoryFormat);
    header(summary_, kSummaryFormat);
    header(targets_, kTargetsFormat);
    header(budgets_, kBudgetsFormat);
    header(comparison_, kComparisonFormat);
    header(omnibus_, kOmnibusFormat);
    header(area_, kAreaFormat);
    header(ranking_, kRankingFormat);
    header(postHoc_, kPostHocFormat);
    // Written without the style, as are the rows that Friedman puts below it.
    friedman_.Put(kFriedmanFormat.Header());
  }

  void Run(const TRunResult& r) override {
    // One run feeds two files: its single row in runs.csv and whatever HistoryRows makes of it for
    // the history.
    runs_.Put(RunsRow(experiment_, r));
    history_.Put(HistoryRows(r));
  }
  void Summary(const TSettingSummary& s) override { summary_.Put(SummaryRow(experiment_, s)); }
  void Comparison(const TComparison& c) override { comparison_.Put(ComparisonRow(experiment_, c)); }

  void Target(const TTargetRow& t) override {
    TCsvRow row(kTargetsFormat, style_);
    SetSetting(row, experiment_, t.Setting)
        .Set("target", std::to_string(t.Target))
        .Set("reached", std::to_string(t.Reached))
        .Set("ert", FormatNumber(t.Ert));
    targets_.Put(row.Text());
  }

  void Budget(const TBudgetRow& b) override {
    TCsvRow row(kBudgetsFormat, style_);
    SetSetting(row, experiment_, b.Setting)
        .Set("budget", std::to_string(b.Budget))
        .Set("runs", std::to_string(b.Runs))
        .Set("best_total_median", FormatNumber(b.Median))
        .Set("best_total_q1", FormatNumber(b.Q1))
        .Set("best_total_q3", FormatNumber(b.Q3));
    budgets_.Put(row.Text());
  }

  void Omnibus(const TOmnibusRow& o) override {
    TCsvRow row(kOmnibusFormat);
    row.Set("numbers", std::to_string(o.Problem.Numbers))
        .Set("size", std::to_string(o.Problem.Size))
        .Set("settings", std::to_string(o.Settings));
    // The row is written even without a test; its statistic and p-value then stay unset.
    if (o.Test)
      row.Set("h", FormatNumber(o.Test->Statistic)).Set("p_value", FormatNumber(o.Test->P));
    omnibus_.Put(row.Text());
  }

  void Area(const TAreaRow& a) override {
    TCsvRow row(kAreaFormat, style_);
    // The row is about a search over several problems, so SetSearch is used rather than
    // SetSetting, and no numbers or size are written.
    SetSearch(row, experiment_, a.Search)
        .Set("problems", std::to_string(a.Problems))
        .Set("runs", std::to_string(a.Runs));
    if (a.Area) {
      row.Set("auc", FormatNumber(a.Area->Area))
          .Set("auc_low", FormatNumber(a.Area->Low))
          .Set("auc_high", FormatNumber(a.Area->High));
    }
    area_.Put(row.Text());
  }

  void Ranking(const TRankingRow& r) override {
    TCsvRow row(kRankingFormat, style_);
    // With a single problem this sink may be the one that drops its text, so the caller need not
    // ask whether the file is part of the set.
    ranking_.Put(SetSearch(row, experiment_, r.Search)
                     .Set("mean_rank", Optional(r.MeanRank))
                     .Set("problems", std::to_string(r.Problems))
                     .Text());
  }

  void Friedman(const TFriedmanRow& f) override {
    TCsvRow row(kFriedmanFormat);
    row.Set("settings", std::to_string(f.Settings)).Set("problems", std::to_string(f.Problems));
    // As in Omnibus, a missing test still leaves a row with the counts. CriticalDifference lies
    // outside the test but is written only along with it.
    if (f.Test) {
      row.Set("chi2", FormatNumber(f.Test->Statistic))
          .Set("p_value", FormatNumber(f.Test->P))
          .Set("critical_difference", FormatNumber(f.CriticalDifference))
          .Set("chi2_f", FormatNumber(f.Test->ChiSquareF))
          .Set("f_f", FormatNumber(f.Test->FF))
          .Set("df1", FormatNumber(f.Test->Df1))
          .Set("df2", FormatNumber(f.Test->Df2))
          .Set("p_value_f", FormatNumber(f.Test->PF));
    }
    friedman_.Put(row.Text());
  }

  void PostHoc(const TPostHocRow& h) override {
    TCsvRow row(kPostHocFormat, style_);
    SetSearch(row, experiment_, h.Search);
    postHoc_.Put(SetSearch(row, experiment_, h.Other, 1, "other_variation", "other_mutate")
                     .Set("mean_rank", FormatNumber(h.MeanRank))
                     .Set("other_mean_rank", FormatNumber(h.OtherMeanRank))
                     .Set("p_nemenyi", FormatNumber(h.P))
                     .Set("told_apart", h.ToldApart ? "1" : "0")
                     .Text());
  }

 private:
  const TExperiment& experiment_;
  const TFileStyle style_;
  TSink &runs_, &history_, &summary_, &targets_, &budgets_, &comparison_, &omnibus_, &area_,
      &ranking_, &friedman_, &postHoc_;
};

}  // namespace

// An estimate made from counts alone, before any run, which CheckOutputSize holds against the
// allowed size and the free space. For 10 settings, 1000 runs in the shard and 5 targets it gives
// 10 * 30 + 10 * (170 + 5 * 20) + 1000 * 100 = 103000 bytes.
std::uint64_t EstimatedOutputBytes(const TExperiment& experiment,
                                   const std::vector<std::int32_t>& targets) {
  // Measured on short runs (N 10, 20 generations): rows only grow with
  // longer runs and larger totals.
  constexpr std::uint64_t kSettingRow = 30;        // summary.csv, a setting without runs
  constexpr std::uint64_t kSettingWithRuns = 170;  // its full summary and comparison rows
  constexpr std::uint64_t kTargetRow = 20;
  constexpr std::uint64_t kRunRows = 37 + 2 * 9 + 45;  // runs.csv, history.csv, journal.csv
  std::uint64_t targetCount = targets.size();
  // No targets given means a ladder of them is used. It is sized here by the largest total of any
  // pair of numbers and size, and that one count then stands for every setting that has runs.
  if (targets.empty()) {
    std::int64_t largest = 0;
    for (const std::int32_t n : experiment.Numbers) {
      for (const std::int32_t s : experiment.Sizes) {
        largest = std::max(largest, MaxTotal(TParameters{.Numbers = n, .Size = s}));
      }
    }
    targetCount = TargetLadder(largest).size();
  }
  const auto runs = static_cast<std::uint64_t>(experiment.ShardRunCount());
  const std::uint64_t settings = experiment.SettingCount();
  // A run belongs to one setting, so a shard of 40 runs reaches at most 40 of 100 settings; the
  // others are counted with their short summary row only.
  const std::uint64_t withRuns = std::min<std::uint64_t>(settings, runs);
  return settings * kSettingRow + withRuns * (kSettingWithRuns + targetCount * kTargetRow) +
         runs * kRunRows;
}

// Uses the same header, style and row function as the summary.csv of the result set, so a change
// to SummaryRow changes both.
std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  std::string csv = kSummaryFormat.Header(FileStyle(experiment));
  for (const TSettingSummary& s : SettingSummaries(experiment, runs)) {
    csv += SummaryRow(experiment, s);
  }
  return csv;
}

void WriteResultFiles(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                      const std::string& version, const std::vector<std::int32_t>& targets) {
  // All or nothing: a failure leaves the previous result set whole. The
  // checksum list is renamed last: a kill between the renames leaves files
  // that do not match it, which readers refuse until the next start writes
  // the set anew.
  const std::vector<const char*> names = ResultSetFiles(experiment.ProblemCount() >= 2);
  std::vector<std::string> paths;
  paths.reserve(names.size() + 1);
  for (const char* name : names) paths.push_back(InFolder(dir, name));
  // Has to stay the last path: the callback writes the list to files.back(), and the order of the
  // renames rests on it too.
  paths.push_back(InFolder(dir, kChecksumsFormat.Name));
  WritePlainFilesAtomically(paths, [&](const std::vector<std::FILE*>& files) {
    TResultSinks sinks(names, files);
    TCsvRows rows(experiment, sinks);
    BuildResults(experiment, runs, targets, rows);
    // experiment.json goes through a sink like the tables, so its checksum is in the list too. It
    // must be put in before Checksums is called, or the list would hold the checksum of an empty
    // text.
    sinks[kExperimentFile].Put(experiment.Json(version));
    const std::string list = sinks.Checksums();
    // The list is written only if no sink had a short write; otherwise the callback returns false,
    // which reports the failure of the whole set.
    return sinks.Written() && std::fwrite(list.data(), 1, list.size(), files.back()) == list.size();
  });
}

}  // namespace rechtecke
