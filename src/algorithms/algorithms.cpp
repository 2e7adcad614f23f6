#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>

#include "algorithms/algorithm.h"
#include "engine/offspring.h"
#include "engine/random.h"
#include "engine/scoring.h"
#include "engine/search.h"
#include "pagmo_algorithms.h"

namespace rechtecke {

namespace {

// A layout placed as the window seeds one: per square a draw over W - 2S
// values for the x centre, then one over H - 2S for the y centre.
void PlaceLayout(TRechtList& layout, const TProblem& p, TRandom& random) {
  const std::int32_t s = p.Setting.Size;
  layout.Clear();
  for (std::int32_t k = 0; k < p.Setting.Numbers; ++k) {
    TBaseRecht square;
    const std::int32_t x = s + random.Random(p.Width - 2 * s);
    const std::int32_t y = s + random.Random(p.Height - 2 * s);
    PlaceSquare(square, x, y, s);
    layout.Add(square);
  }
}

// The window's search: ten layouts a generation, scored, the best kept and
// the others bred from it. Ten evaluations a generation.
class TEvolution final : public TAlgorithm {
 public:
  void Start(const TProblem& problem, std::uint32_t seed) override {
    TAlgorithm::Start();
    view_ = std::make_unique<TFixedView>(
        OffspringParams(problem.Setting, problem.Width, problem.Height));
    search_.Random() = TRandom(seed);
    search_.Restart(problem.Setting.Numbers, problem.Setting.Size, problem.Width, problem.Height,
                    nullptr);
  }
  void Advance(std::int64_t evaluations, std::int32_t target) override {
    const std::int64_t end = Evaluations() + evaluations;
    search_.SetTarget(target);
    while (Evaluations() + kPopulationSize <= end &&
           !(Evaluations() > 0 && BestTotal() <= target)) {
      const TGenerationRecord record = search_.Evolve(*view_);
      if (Count(record.BestTotal, kPopulationSize)) best_ = record.BestIndex;
    }
  }
  const TRechtList& BestLayout() const override {
    return search_.Population().Layouts[static_cast<std::size_t>(best_)];
  }
  std::uint32_t RandomState() const override { return search_.Random().State(); }

 private:
  TSearch search_;
  std::unique_ptr<TFixedView> view_;
  std::int32_t best_ = 0;
};

// Random search: every evaluation a layout placed anew; the best is kept.
class TRandomSearch final : public TAlgorithm {
 public:
  void Start(const TProblem& problem, std::uint32_t seed) override {
    TAlgorithm::Start();
    problem_ = problem;
    random_ = TRandom(seed);
    layouts_.assign(1, TRechtList{});
  }
  void Advance(std::int64_t evaluations, std::int32_t target) override {
    for (std::int64_t i = 0; i < evaluations && !(Evaluations() > 0 && BestTotal() <= target);
         ++i) {
      PlaceLayout(layouts_.front(), problem_, random_);
      std::int32_t total = 0;
      CalcLayoutTotals(layouts_, {&total, 1}, scratch_);
      latest_ = total;
      if (Count(total)) best_ = layouts_.front();
    }
  }
  const TRechtList& BestLayout() const override { return best_; }
  const TRechtList* CurrentLayout() const override { return &layouts_.front(); }
  std::int32_t CurrentTotal() const override { return latest_; }
  std::uint32_t RandomState() const override { return random_.State(); }

 private:
  TProblem problem_;
  TRandom random_;
  std::vector<TRechtList> layouts_;
  std::int32_t latest_ = 0;
  TRechtList best_;
  TScoringScratch scratch_;
};

// 2^(-i/64) in 30 bits, i = 0..63: the chances and temperatures of
// annealing in whole numbers, the same on every machine.
constexpr std::array<std::int64_t, 64> kHalvings{
    1073741824, 1062175491, 1050733751, 1039415261, 1028218693, 1017142735, 1006186087, 995347464,
    984625594,  974019220,  963527098,  953147997,  942880699,  932724001,  922676710,  912737649,
    902905651,  893179563,  883558244,  874040567,  864625413,  855311680,  846098274,  836984114,
    827968132,  819049271,  810226483,  801498734,  792865000,  784324269,  775875538,  767517817,
    759250125,  751071493,  742980960,  734977579,  727060411,  719228525,  711481005,  703816941,
    696235434,  688735596,  681316545,  673977412,  666717336,  659535466,  652430958,  645402981,
    638450708,  631573326,  624770026,  618040012,  611382493,  604796689,  598281827,  591837143,
    585461881,  579155293,  572916640,  566745190,  560640218,  554601009,  548626854,  542717053};
constexpr std::int32_t kChanceBits = 30;

// x * 2^(-sixtyfourths / 64), rounded down, for x below 2^33.
std::int64_t Halved(std::int64_t x, std::int64_t sixtyfourths) {
  const std::int64_t shift = kChanceBits + sixtyfourths / 64;
  if (shift >= 63) return 0;
  return (x * kHalvings[static_cast<std::size_t>(sixtyfourths % 64)]) >> shift;
}

// One layout changed a square at a time: the hill climber, and annealing,
// which also takes some moves that raise the total. A move picks a square
// and, as breeding moves one, throws it to a new place with chance M or
// shifts it by up to V in x and y, then keeps it inside the picture.
class TLocalSearch final : public TAlgorithm {
 public:
  // Annealing's temperatures in 1/256 of a square pixel; a start of 0 is
  // the climber.
  TLocalSearch(std::int64_t start, std::int64_t end, std::int64_t halving)
      : start_(start * kFine), end_(end * kFine), halving_(halving) {}

  void Start(const TProblem& problem, std::uint32_t seed) override {
    TAlgorithm::Start();
    problem_ = problem;
    random_ = TRandom(seed);
    PlaceLayout(current_, problem, random_);
    step_ = 0;
  }

  void Advance(std::int64_t evaluations, std::int32_t target) override {
    const TOffspringParams p = OffspringParams(problem_.Setting, problem_.Width, problem_.Height);
    std::int64_t left = evaluations;
    if (left > 0 && Evaluations() == 0) {
      moving_.Load(current_);
      if (Count(moving_.Total())) best_ = current_;
      --left;
    }
    const std::int32_t n = current_.Count();
    for (; left > 0 && BestTotal() > target; --left) {
      const std::int32_t k = random_.Random(n);
      TBaseRecht& square = current_[k];
      std::int32_t x = square.CenterX();
      std::int32_t y = square.CenterY();
      if (random_.Random(100) < p.M) {
        x = random_.Random(p.W);
        y = random_.Random(p.H);
      } else {
        x = x + random_.Random(2 * p.V + 1) - p.V;
        y = y + random_.Random(2 * p.V + 1) - p.V;
      }
      x = std::clamp(x, p.S, p.W - p.S);
      y = std::clamp(y, p.S, p.H - p.S);
      const TRect place{x - p.S, y - p.S, x + p.S, y + p.S};
      const std::int32_t total = moving_.TotalWith(k, place);
      // A new best is below the current total, so it is always taken.
      if (total <= moving_.Total() || Takes(total - moving_.Total())) {
        moving_.Move(k, place, total);
        PlaceSquare(square, x, y, p.S);
      }
      if (Count(total)) best_ = current_;
      Cool();
    }
  }

  const TRechtList& BestLayout() const override { return best_; }
  const TRechtList* CurrentLayout() const override { return &current_; }
  std::int32_t CurrentTotal() const override { return moving_.Total(); }
  std::uint32_t RandomState() const override { return random_.State(); }

 private:
  static constexpr std::int64_t kFine = 256;

  // The temperature now: start halved every halving_ moves.
  std::int64_t Temperature() const { return Halved(start_, step_ * 64 / halving_); }

  // Whether a rise of `rise` is taken: with chance 2^(-rise/T), drawn only
  // where that chance is not 0.
  bool Takes(std::int32_t rise) {
    const std::int64_t t = Temperature();  // 0 for the climber
    if (t == 0) return false;
    const std::int64_t sixtyfourths = (std::int64_t{rise} * 64 * kFine + t / 2) / t;
    const std::int64_t chance = Halved(std::int64_t{1} << kChanceBits, sixtyfourths);
    if (chance == 0) return false;
    return random_.Random(1 << kChanceBits) < chance;
  }

  // One move on: once the temperature falls below the end, it starts again.
  void Cool() {
    if (start_ == 0) return;
    ++step_;
    if (end_ > 0 && Temperature() < end_) step_ = 0;
  }

  std::int64_t start_, end_, halving_;
  std::int64_t step_ = 0;
  TProblem problem_;
  TRandom random_;
  TRechtList current_, best_;
  TMovingLayout moving_;
};

}  // namespace

std::unique_ptr<TAlgorithm> MakeAlgorithm(const TAlgorithmChoice& choice) {
  if (choice.Name == "ea") return std::make_unique<TEvolution>();
  if (choice.Name == "random") return std::make_unique<TRandomSearch>();
  if (choice.Name == "climb") return std::make_unique<TLocalSearch>(0, 0, 1);
  if (choice.Name == "anneal") {
    return std::make_unique<TLocalSearch>(choice.Value("start"), choice.Value("end"),
                                          choice.Value("halving"));
  }
#if defined(RECHTECKE_PAGMO)
  return MakePagmoAlgorithm(choice);
#else
  throw std::invalid_argument("unknown algorithm " + choice.Name);
#endif
}

}  // namespace rechtecke
