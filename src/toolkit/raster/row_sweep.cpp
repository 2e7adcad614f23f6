/*
 * Sorts the added items by first row and by past-last row, in time linear in items plus rows, so
 * that a sweep touches an item just where it starts and where it ends. Begin empties the lists,
 * Add fills them, and Prepare, which Run calls first, builds the offsets and index lists from
 * them.
 */
#include "toolkit/raster/row_sweep.h"

#include <cassert>

void TRowSweep::Begin(std::int32_t height) {
  height_ = height;
  firstRow_.clear();
  endRow_.clear();
}

void TRowSweep::Add(std::int32_t y1, std::int32_t y2) {
  assert(0 <= y1 && y1 < y2 && y2 <= height_);
  firstRow_.push_back(y1);
  endRow_.push_back(y2);
}

void TRowSweep::Prepare() {
  // Counting sort of the items by first row and by past-last row.
  const auto rows = static_cast<std::size_t>(height_) + 2;
  startOffset_.assign(rows, 0);
  endOffset_.assign(rows, 0);
  for (std::size_t i = 0; i < firstRow_.size(); ++i) {
    // Counts go one slot up, so that after the sums below entry y tells where row y's items begin
    // and entry y + 1 where they end. An end row may equal height_, which makes height_ + 1 the
    // highest index used and height_ + 2 the size needed.
    ++startOffset_[static_cast<std::size_t>(firstRow_[i]) + 1];
    ++endOffset_[static_cast<std::size_t>(endRow_[i]) + 1];
  }
  for (std::size_t y = 1; y < rows; ++y) {
    startOffset_[y] += startOffset_[y - 1];
    endOffset_[y] += endOffset_[y - 1];
  }
  starting_.resize(firstRow_.size());
  ending_.resize(firstRow_.size());
  cursor_.assign(startOffset_.begin(), startOffset_.end());
  for (std::size_t i = 0; i < firstRow_.size(); ++i) {
    starting_[static_cast<std::size_t>(cursor_[static_cast<std::size_t>(firstRow_[i])]++)] =
        static_cast<std::int32_t>(i);
  }
  cursor_.assign(endOffset_.begin(), endOffset_.end());
  for (std::size_t i = 0; i < endRow_.size(); ++i) {
    ending_[static_cast<std::size_t>(cursor_[static_cast<std::size_t>(endRow_[i])]++)] =
        static_cast<std::int32_t>(i);
  }
  covering_.assign((firstRow_.size() + 63) / 64, 0);
}
