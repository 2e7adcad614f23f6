// Repetitions and comparisons on the page: the experiment library's runs,
// made a shard a worker, gathered and compared as rechtecke-experiment
// does, and the fields that set them.
#pragma once

#include "experiment/result_rows.h"
#include "experiment/sliced_runs.h"
#include "page_window.h"

namespace rechtecke::web {

// What crosses for them: a setting (with its algorithm and whether its
// costs count evaluations) as the experiment it is, a run each way, and a
// setting's figures.
TExperiment ExperimentOf(const val& setting, std::int32_t repeat, double seed, TShard shard = {});
TRunRecord RunValue(const TRunResult& run);
TRunResult RunOf(const TRunRecord& record);
TSummaryRecord SummaryValue(const TSettingSummary& s);

// A shard of K runs of one setting, as rechtecke-experiment --repeat K
// --seed X --shard I/N makes them, a slice at a time: what one worker makes.
class TRepetitionShard {
 public:
  TRepetitionShard(val setting, std::int32_t repeat, double seed, std::int32_t index,
                   std::int32_t count)
      : experiment_(
            ExperimentOf(setting, repeat, seed,
                         {static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(count)})),
        runs_(experiment_) {}

  // Generation steps until `milliseconds` have passed; true when all runs
  // of the shard are made.
  bool Advance(double milliseconds) {
    const double end = emscripten_get_now() + milliseconds;
    constexpr std::int32_t kSlice = 64;
    while (!runs_.Done() && emscripten_get_now() < end) runs_.Advance(kSlice);
    return runs_.Done();
  }
  // The runs made since the last call.
  val TakeRuns() {
    val runs = val::array();
    for (; taken_ < runs_.Runs().size(); ++taken_) {
      runs.call<void>("push", val(RunValue(runs_.Runs()[taken_])));
    }
    return runs;
  }

 private:
  const TExperiment experiment_;
  TSlicedRuns runs_;
  std::size_t taken_ = 0;
};

// The runs of every shard, gathered on the page, in run order: the summary,
// the runtime distribution and the export of the experiment tool.
class TRepetitionResults {
 public:
  TRepetitionResults(val setting, std::int32_t repeat, double seed)
      : experiment_(ExperimentOf(setting, repeat, seed)) {}

  void Add(const TRunRecord& run) {
    TRunResult r = RunOf(run);
    const auto at = std::lower_bound(runs_.begin(), runs_.end(), r.Run,
                                     [](const TRunResult& a, std::int64_t n) { return a.Run < n; });
    runs_.insert(at, std::move(r));
  }
  std::int32_t Made() const { return static_cast<std::int32_t>(runs_.size()); }

  // summary.csv's figures of the runs made; null where its cell is empty.
  TSummaryRecord Summary() const {
    return SummaryValue(SettingSummaries(experiment_, runs_).front());
  }
  // The runtime distribution to the target as the line that draws it, up
  // to the budget: {generations, shares}.
  val Ecdf() const {
    const std::vector<TEcdf> curves = RuntimeDistributions(experiment_, runs_, {kReached});
    const TStepLine line =
        StepLine(curves.empty() ? TEcdf{} : curves.front(), std::max(10, experiment_.Budget()));
    val v = val::object();
    v.set("generations", Copied(line.Generations));  // or evaluations, as the costs count
    v.set("shares", Copied(line.Shares));
    v.set("end", line.Generations.empty() ? 10.0 : line.Generations.back());  // the axis's end
    return v;
  }
  const TExperiment& Experiment() const { return experiment_; }
  const std::vector<TRunResult>& Runs() const { return runs_; }

  // The runs in IOHprofiler's format, as the experiment tool exports them.
  val IohProfiler() const {
    const std::string zip = IohProfilerZip(experiment_, runs_, RECHTECKE_VERSION);
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(zip.size(),
                                            reinterpret_cast<const std::uint8_t*>(zip.data())));
  }

 private:
  const TExperiment experiment_;
  std::vector<TRunResult> runs_;
};

// What the repetitions' two fields hold: {repeat, seed}, or {error}
// (FieldError).
val Repetitions(const std::string& repeat, const std::string& seed);

// What the comparison's fields for setting B hold, given A (the bars) and
// the two algorithms chosen: {a, b}, the two settings as the repetitions
// take them (each with its algorithm, and both counting evaluations where
// any algorithm but the window's search runs), or {error} (FieldError), or
// {same: true} when B is A.
val CompareFields(val a, const std::string& variation, const std::string& mutate,
                  const std::string& algorithmA, const std::string& algorithmB, val parametersA,
                  val parametersB);

// B's runs compared with A's, as rechtecke-experiment --variation VA,VB
// --mutate MA,MB --repeat K --seed X compares them in comparison.csv, A
// being the reference: the Mann-Whitney test's p-value, A12 (the chance
// that a run of A needs fewer generations than one of B) with its
// interval, B's ERT over A's with its interval, and what may be concluded.
// The tool's p_holm also counts the grid's other settings; here the pair is
// the family, so it is p. Null until both have runs.
val Compare(const TRepetitionResults& a, const TRepetitionResults& b);

}  // namespace rechtecke::web
