/*
 * Turns elapsed milliseconds into a number of generations to make: speed_ of them a second,
 * without limit at speed 0, none while paused. Set starts the clock, Due counts what is owed from
 * it beyond made_, and Wait tells how long until the next one falls due.
 */
#include "form/pace.h"

#include <cmath>
#include <limits>

namespace rechtecke {

void TPace::Set(std::int32_t speed, bool paused, double now) {
  speed_ = speed;
  paused_ = paused;
  since_ = now;
  made_ = 0;
}

double TPace::DueAt(std::int64_t generation) const {
  return since_ + static_cast<double>(generation) * 1000.0 / speed_;
}

std::int64_t TPace::Due(double now) {
  if (paused_) return 0;
  if (speed_ == 0) return std::numeric_limits<std::int64_t>::max();
  // The first generation is due at once, the next 1/speed seconds later.
  auto due = static_cast<std::int64_t>(std::floor((now - since_) * speed_ / 1000.0)) + 1 - made_;
  // More than a second's worth is owed, as after a stall: the clock restarts at now and the
  // backlog is dropped. At speed 10 with made_ 0, 250 ms give floor(2.5) + 1 = 3; 1500 ms would
  // give 16, so it becomes 1.
  if (due > speed_) {
    Set(speed_, false, now);
    due = 1;
  }
  return due > 0 ? due : 0;
}

double TPace::Wait(double now) const {
  // -1 sets a pause apart from 0, which means at once. Speed 0 has to leave before DueAt, which
  // divides by it.
  if (paused_) return -1;
  if (speed_ == 0) return 0;
  const double wait = DueAt(made_) - now;
  return wait > 0 ? wait : 0;
}

std::optional<TTimeKey> TimeKeyNamed(std::string_view key) {
  if (key == " ") return TTimeKey::kPauseOrGoOn;
  if (key == "ArrowRight") return TTimeKey::kStep;
  return std::nullopt;
}

}  // namespace rechtecke
