#pragma once

#include <bit>
#include <cstdint>
#include <vector>

// Goes through the rows of a picture and knows, at each row, which of a list
// of items (rectangles, say) cover it. Items are numbered in the order they
// were added; each covers the rows [y1, y2). The storage is kept from use to
// use, so a sweep allocates nothing once it has seen its largest list.
class TRowSweep {
 public:
  void Begin(std::int32_t height);
  // Adds the next item; requires 0 <= y1 < y2 <= height.
  void Add(std::int32_t y1, std::int32_t y2);

  // Calls visit(y) for every row that at least one item covers, from the top;
  // within it, ForEachCovering lists the items covering that row.
  template <class Visit>
  void Run(Visit&& visit);

  // Calls f(item) for every item covering the current row, the last added
  // first, for as long as f returns true.
  template <class F>
  void ForEachCovering(F&& f) const;

 private:
  void Prepare();

  std::int32_t height_ = 0;
  std::vector<std::int32_t> firstRow_, endRow_;
  std::vector<std::int32_t> startOffset_, endOffset_;  // per row, into the lists below
  std::vector<std::int32_t> starting_, ending_;        // items by first / past-last row
  std::vector<std::int32_t> cursor_;
  std::vector<std::uint64_t> covering_;  // one bit per item covering the current row
};

template <class Visit>
void TRowSweep::Run(Visit&& visit) {
  Prepare();
  std::int32_t covering = 0;
  for (std::int32_t y = 0; y < height_; ++y) {
    const auto row = static_cast<std::size_t>(y);
    for (std::int32_t k = endOffset_[row]; k < endOffset_[row + 1]; ++k) {
      const auto i = static_cast<std::size_t>(ending_[static_cast<std::size_t>(k)]);
      covering_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
      --covering;
    }
    for (std::int32_t k = startOffset_[row]; k < startOffset_[row + 1]; ++k) {
      const auto i = static_cast<std::size_t>(starting_[static_cast<std::size_t>(k)]);
      covering_[i / 64] |= std::uint64_t{1} << (i % 64);
      ++covering;
    }
    if (covering > 0) visit(y);
  }
}

template <class F>
void TRowSweep::ForEachCovering(F&& f) const {
  for (std::size_t w = covering_.size(); w-- > 0;) {
    for (std::uint64_t bits = covering_[w]; bits != 0;) {
      const int bit = 63 - std::countl_zero(bits);
      bits &= ~(std::uint64_t{1} << bit);
      if (!f(static_cast<std::int32_t>(w * 64) + bit)) return;
    }
  }
}
