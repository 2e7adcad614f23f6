#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parameters.h"
#include "engine/population.h"

namespace rechtecke {

// What every algorithm works on: N squares of half side S in a picture of
// width x height, with the moves' variation V and mutation rate M (the
// window's search breeds with them; the hill climber and annealing move a
// square with them).
struct TProblem {
  TParameters Setting;
  std::int32_t Width = kPictureWidth;
  std::int32_t Height = kPictureHeight;
};

// A parameter of an algorithm of its own (V and M belong to the problem):
// its key in a choice, its range and the value it has unless given. A
// parameter with Decimals > 0 is a decimal number with at most that many
// places, held as a whole number of its smallest step (0.05 with 6
// decimals is 50000), so that a choice's text and value are exact.
struct TAlgorithmParameter {
  const char* Key = "";
  const char* Help = "";
  std::int64_t Min = 0;
  std::int64_t Start = 0;
  std::int64_t Max = 0;
  std::int32_t Decimals = 0;
  // A value of it as a choice's text writes it: "50000" or "0.05".
  std::string Text(std::int64_t value) const;
  // The value as a number: 0.05.
  double Number(std::int64_t value) const;
};

// Two parameters of an algorithm of which the first must stay below the
// second: annealing's end below its start.
struct TParameterOrder {
  const char* Lower = "";
  const char* Upper = "";
};

// An algorithm the tools know: its name, a line of what it does, its
// parameters, whether it moves squares by the problem's V and M (the
// window's search, the climber and annealing do; random search and pagmo's
// algorithms ignore them), and which of its parameters must stay below
// which.
struct TAlgorithmKind {
  const char* Name = "";
  const char* Help = "";
  std::vector<TAlgorithmParameter> Parameters;
  bool Moves = false;
  std::vector<TParameterOrder> Orders = {};
};

// Every algorithm there is, the window's search first.
const std::vector<TAlgorithmKind>& AlgorithmKinds();

// An algorithm with a value for each of its parameters, in the order of its
// kind's table: what a trace or an experiment runs.
struct TAlgorithmChoice {
  std::string Name = "ea";
  std::vector<std::int64_t> Values;
  // "NAME" or "NAME:KEY=VALUE:KEY=VALUE", every parameter named: the form
  // ParseAlgorithm reads back to the same choice.
  std::string Text() const;
  // The name with only the parameters that differ from their start values:
  // what a legend shows ("anneal", "anneal:start=400").
  std::string Label() const;
  const TAlgorithmKind& Kind() const;
  std::int64_t Value(std::string_view key) const;
  // A decimal parameter's value as a number.
  double Number(std::string_view key) const;
  friend bool operator==(const TAlgorithmChoice&, const TAlgorithmChoice&) = default;
};

// Reads "NAME[:KEY=VALUE...]" ("anneal:start=400:halving=500"): a name of
// AlgorithmKinds and values for some of its parameters, the others at their
// start values. Throws std::invalid_argument naming an unknown algorithm or
// key, a key given twice, a value that is not an integer in its range, or
// two values out of their kind's order.
TAlgorithmChoice ParseAlgorithm(std::string_view text);
// A comma-separated list of them, each algorithm once.
std::vector<TAlgorithmChoice> ParseAlgorithmList(std::string_view text);
// The syntax and every algorithm with its parameters, for --help.
std::string AlgorithmHelp();

// One run of an algorithm on a problem. Its cost is counted in evaluations:
// one layout scored (the window's search scores its ten layouts a
// generation). The best total never grows. Every draw comes from the
// program's own random source, so a run is the same wherever it runs.
class TAlgorithm {
 public:
  virtual ~TAlgorithm() = default;

  // Starts a run from the random state `seed`: the first layout or layouts
  // are placed, none is scored yet.
  virtual void Start(const TProblem& problem, std::uint32_t seed) = 0;
  // Scores layouts until `evaluations` more were scored (the window's search
  // stops at the last whole generation within them) or the best total is
  // `target` or less.
  virtual void Advance(std::int64_t evaluations, std::int32_t target) = 0;
  // Evaluations since Start, and the least total scored (meaningful after
  // the first evaluation).
  std::int64_t Evaluations() const { return evaluations_; }
  std::int32_t BestTotal() const { return bestTotal_; }
  // The layout of the best total.
  virtual const TRechtList& BestLayout() const = 0;
  // The layout the run holds now and its total, where it holds one apart
  // from the best (random search its latest, the climber and annealing the
  // one they move); nullptr for a population's algorithm.
  virtual const TRechtList* CurrentLayout() const { return nullptr; }
  virtual std::int32_t CurrentTotal() const { return bestTotal_; }
  // Where the random source stands: the seed a next run in the same
  // sequence starts from.
  virtual std::uint32_t RandomState() const = 0;

  // Told the evaluations and the new best total whenever the best falls,
  // the first evaluation's included.
  std::function<void(std::int64_t, std::int32_t)> Improved;

 protected:
  void Start() {
    evaluations_ = 0;
    bestTotal_ = 0;
  }
  // Counts one evaluation of `total`; returns whether it is a new best.
  bool Count(std::int32_t total, std::int64_t evaluations = 1) {
    const bool first = evaluations_ == 0;
    evaluations_ += evaluations;
    if (!first && total >= bestTotal_) return false;
    bestTotal_ = total;
    if (Improved) Improved(evaluations_, total);
    return true;
  }

 private:
  std::int64_t evaluations_ = 0;
  std::int32_t bestTotal_ = 0;
};

std::unique_ptr<TAlgorithm> MakeAlgorithm(const TAlgorithmChoice& choice);

}  // namespace rechtecke
