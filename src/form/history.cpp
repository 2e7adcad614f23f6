#include "form/history.h"

namespace rechtecke {

THistory::THistory() {
  points_.reserve(kCapacity + 1);
}

void THistory::Clear() {
  points_.clear();
  stride_ = 1;
  ++version_;
}

void THistory::Add(std::int32_t generation, std::int32_t bestTotal) {
  ++version_;
  // The latest point stays only until the next one when it is off the stride.
  if (!points_.empty() && !OnStride(points_.back().Generation)) points_.pop_back();
  points_.push_back({generation, bestTotal});
  if (points_.size() <= kCapacity) return;
  // Full: keep every other point on the doubled stride, and the latest.
  const THistoryPoint latest = points_.back();
  stride_ *= 2;
  std::size_t kept = 0;
  for (const THistoryPoint& p : points_) {
    if (OnStride(p.Generation)) points_[kept++] = p;
  }
  points_.resize(kept);
  if (points_.back() != latest) points_.push_back(latest);
}

std::vector<THistoryPoint> THistory::Sample(std::size_t count) const {
  if (points_.size() <= count) return points_;
  std::vector<THistoryPoint> sample;
  sample.reserve(count);
  const std::size_t last = points_.size() - 1;
  for (std::size_t i = 0; i + 1 < count; ++i) sample.push_back(points_[i * last / (count - 1)]);
  sample.push_back(points_.back());
  return sample;
}

}  // namespace rechtecke
