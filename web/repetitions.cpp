#include "repetitions.h"

namespace rechtecke::web {

namespace {

TSetting SettingOf(const val& setting) {
  return {TParameters{.Numbers = setting["numbers"].as<std::int32_t>(),
                      .Size = setting["size"].as<std::int32_t>(),
                      .Variation = setting["variation"].as<std::int32_t>(),
                      .Mutate = setting["mutate"].as<std::int32_t>()}};
}

// A setting's algorithm ("ea" unless it names one), and whether its costs
// count evaluations (a comparison in which any algorithm but the window's
// search runs counts them on both sides).
TAlgorithmChoice AlgorithmOf(const val& setting) {
  return setting["algorithm"].isUndefined()
             ? TAlgorithmChoice{}
             : ParseAlgorithm(setting["algorithm"].as<std::string>());
}
bool InEvaluations(const val& setting) {
  return !setting["evaluations"].isUndefined() && setting["evaluations"].as<bool>();
}

// The algorithm `name` with its parameters' fields ({key: text}), each
// named by the word "param_NAME_KEY" in a refusal; a parameter that must
// stay below another is refused from that one's value up.
std::optional<TAlgorithmChoice> ChoiceOf(val& v, const std::string& name, const val& fields) {
  TAlgorithmChoice choice = ParseAlgorithm(name);
  const TAlgorithmKind& kind = choice.Kind();
  const auto ceiling = [&](const TAlgorithmParameter& p) {
    std::int64_t hi = p.Max;
    for (const TParameterOrder& order : kind.Orders) {
      if (std::string_view(order.Lower) == p.Key) hi = std::min(hi, choice.Value(order.Upper) - 1);
    }
    return hi;
  };
  // The upper of each pair is read first, so that the lower knows its bound.
  std::vector<std::size_t> order(kind.Parameters.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    return std::none_of(kind.Orders.begin(), kind.Orders.end(), [&](const TParameterOrder& o) {
      return std::string_view(o.Lower) == kind.Parameters[i].Key;
    });
  });
  for (const std::size_t i : order) {
    const TAlgorithmParameter& p = kind.Parameters[i];
    const val text = fields.isUndefined() ? val::undefined() : fields[p.Key];
    if (text.isUndefined()) continue;
    const std::string word = "param_" + name + "_" + p.Key;
    const auto value =
        Field<std::int64_t>(v, word.c_str(), text.as<std::string>(), p.Min, ceiling(p));
    if (!value) return std::nullopt;
    choice.Values[i] = *value;
  }
  return choice;
}

}  // namespace

TExperiment ExperimentOf(const val& setting, std::int32_t repeat, double seed, TShard shard) {
  const TSetting s = SettingOf(setting);
  TExperiment e;
  e.Numbers = {s.Numbers};
  e.Sizes = {s.Size};
  e.Variations = {s.Variation};
  e.Mutates = {s.Mutate};
  e.Repeat = repeat;
  e.Seed = static_cast<std::uint32_t>(seed);
  e.Shard = shard;
  if (InEvaluations(setting)) {
    e.Algorithms = {AlgorithmOf(setting)};
    e.MaxEvaluations = e.MaxGenerations * kPopulationSize;
  }
  return e;
}

// A run as it crosses from a worker to the page.
TRunRecord RunValue(const TRunResult& run) {
  std::vector<std::int32_t> history;
  history.reserve(run.History.size() * 2);
  for (const THistoryPoint& p : run.History) {
    history.push_back(p.Generation);
    history.push_back(p.BestTotal);
  }
  return {static_cast<double>(run.Run),          run.Generations, run.BestTotal, run.Finished,
          static_cast<double>(run.Microseconds), Copied(history)};
}

TRunResult RunOf(const TRunRecord& record) {
  TRunResult run;
  run.Run = static_cast<std::int64_t>(record.Run);
  run.Generations = record.Generations;
  run.BestTotal = record.BestTotal;
  run.Finished = record.Finished;
  run.Microseconds = static_cast<std::int64_t>(record.Microseconds);
  const std::vector<std::int32_t> history =
      emscripten::convertJSArrayToNumberVector<std::int32_t>(record.History);
  for (std::size_t i = 0; i + 1 < history.size(); i += 2) {
    run.History.push_back({history[i], history[i + 1]});
  }
  return run;
}

// A setting's figures as summary.csv holds them; null where its cell is
// empty.
TSummaryRecord SummaryValue(const TSettingSummary& s) {
  const auto interval = [](const std::optional<TInterval>& i, bool high) {
    return i ? val(high ? i->High : i->Low) : val::null();
  };
  TSummaryRecord r;
  r.Runs = static_cast<double>(s.Runs);
  r.Finished = static_cast<double>(s.Finished);
  r.SuccessRate = s.Success ? val(s.Success->Rate) : val::null();
  r.SuccessLow = s.Success ? val(s.Success->Low) : val::null();
  r.SuccessHigh = s.Success ? val(s.Success->High) : val::null();
  r.Ert = Optional(s.Ert);
  r.ErtLow = interval(s.ErtInterval, false);
  r.ErtHigh = interval(s.ErtInterval, true);
  r.MedianAll = Optional(s.GenerationsAllMedian);
  r.MedianAllLow = interval(s.GenerationsAllInterval, false);
  r.MedianAllHigh = interval(s.GenerationsAllInterval, true);
  r.InfinityKey = s.Finished == 0 ? "infinityNone" : "infinitySome";
  return r;
}

val Repetitions(const std::string& repeat, const std::string& seed) {
  val v = val::object();
  const auto k = Field<std::int64_t>(v, "repeat", repeat, kPageRepeatMin, kPageRepeatMax);
  const auto s = Field<std::int64_t>(v, "seed", seed, 0, std::numeric_limits<std::uint32_t>::max());
  if (k && s) {
    v.set("repeat", static_cast<std::int32_t>(*k));
    v.set("seed", static_cast<double>(*s));
  }
  return v;
}

val CompareFields(val a, const std::string& variation, const std::string& mutate,
                  const std::string& algorithmA, const std::string& algorithmB, val parametersA,
                  val parametersB) {
  val v = val::object();
  const auto variationB =
      Field<std::int32_t>(v, "bar2Name", variation, kVariation.Min, kVariation.Max);
  const auto mutateB = Field<std::int32_t>(v, "bar3Name", mutate, kMutate.Min, kMutate.Max);
  const std::optional<TAlgorithmChoice> parsedA = ChoiceOf(v, algorithmA, parametersA);
  const std::optional<TAlgorithmChoice> parsedB = ChoiceOf(v, algorithmB, parametersB);
  if (!variationB || !mutateB || !parsedA || !parsedB) return v;
  const TAlgorithmChoice &choiceA = *parsedA, &choiceB = *parsedB;
  const TSetting settingA = SettingOf(a);
  const bool moves = choiceA.Kind().Moves;
  if (choiceA == choiceB &&
      (!moves || (*variationB == settingA.Variation && *mutateB == settingA.Mutate))) {
    v.set("same", true);
    return v;
  }
  const bool evaluations = choiceA.Name != "ea" || choiceB.Name != "ea";
  val b = val::global("Object").call<val>("assign", val::object(), a);
  b.set("variation", *variationB);
  b.set("mutate", *mutateB);
  for (auto& [side, choice] : {std::pair{&a, &choiceA}, std::pair{&b, &choiceB}}) {
    side->set("algorithm", choice->Text());
    side->set("evaluations", evaluations);
    // The parameters apart from their start values, as the tools write
    // them ("start=400"), for the setting's line.
    const std::string label = choice->Label();
    const auto colon = label.find(':');
    std::string changed = colon == std::string::npos ? "" : label.substr(colon + 1);
    std::replace(changed.begin(), changed.end(), ':', ' ');
    side->set("parameters", changed);
  }
  v.set("a", a);
  v.set("b", b);
  return v;
}

val Compare(const TRepetitionResults& a, const TRepetitionResults& b) {
  const TSetting settingB = b.Experiment().SettingAt(0);
  TExperiment pair = a.Experiment();
  if (pair.InEvaluations()) {
    // Costs in evaluations: A and B as two algorithms of the list, each
    // with its own V and M where it moves squares (as
    // rechtecke-experiment --algorithm A:variation=VA:mutate=MA,B:... runs them).
    const auto item = [](const TExperiment& e) {
      const TAlgorithmChoice& choice = e.Algorithms.front();
      return choice.Text() + (choice.Kind().Moves
                                  ? ":variation=" + std::to_string(e.Variations.front()) +
                                        ":mutate=" + std::to_string(e.Mutates.front())
                                  : "");
    };
    SetAlgorithms(pair, item(a.Experiment()) + "," + item(b.Experiment()));
    pair.ReferenceAlgorithm = 0;
  } else {
    if (settingB.Variation != pair.Variations.front())
      pair.Variations.push_back(settingB.Variation);
    if (settingB.Mutate != pair.Mutates.front()) pair.Mutates.push_back(settingB.Mutate);
  }
  // Mutate runs innermost: B is the grid's last setting, A its first.
  const std::size_t other = pair.SettingCount() - 1;
  if (other == 0) return val::null();
  std::vector<TRunResult> runs = a.Runs();
  for (TRunResult r : b.Runs()) {
    r.Run += static_cast<std::int64_t>(other) * pair.Repeat;
    runs.push_back(std::move(r));
  }
  // Both settings' figures as the pair's summary.csv and comparison.csv
  // hold them: a setting's bootstrap is seeded by its place in the pair.
  const TSummariesAndComparisons results = SummariesAndComparisons(pair, runs);
  const std::vector<TComparison>& rows = results.Comparisons;
  const auto row = std::find_if(rows.begin(), rows.end(), [other](const TComparison& c) {
    return c.Setting == other && c.Other == 0;
  });
  if (row == rows.end()) return val::null();
  TComparisonRecord c;
  const std::vector<TSettingSummary>& summaries = results.Summaries;
  c.SummaryA = SummaryValue(summaries.front());
  c.SummaryB = SummaryValue(summaries[other]);
  c.P = row->P;
  c.A12 = row->A12;
  c.A12Low = row->A12Bounds.Low;
  c.A12High = row->A12Bounds.High;
  const TShownP shown = ShownP(row->P);
  c.PBelow = shown.Below;
  c.PShown = shown.Value;
  // An infinite ratio: one side finished no run, or not all.
  c.RatioInfinityKey = std::min(summaries.front().Finished, summaries[other].Finished) == 0
                           ? "infinityNone"
                           : "infinitySome";
  if (row->Ratio) {
    c.Ratio = val(row->Ratio->Ratio);
    c.RatioLow = val(row->Ratio->Interval.Low);
    c.RatioHigh = val(row->Ratio->Interval.High);
  }
  // A12 is the chance that a run of A (the other) needs fewer than one of B.
  c.Verdict = row->Indistinguishable ? TVerdict::kApart
              : row->A12 < 0.5       ? TVerdict::kBFewer
                                     : TVerdict::kAFewer;
  return val(c);
}

}  // namespace rechtecke::web
