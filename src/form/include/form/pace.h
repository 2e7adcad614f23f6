#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rechtecke {

// The page's time control over a running search: paused or going on, at a
// speed in generations a second (0: as fast as the machine goes). It counts
// the generations due from the moment the speed was set or the search went
// on, so that a pause makes no burst afterwards, and a host that fell more
// than a second behind (a throttled tab) starts counting anew rather than
// catching up. Times are in milliseconds on any steady clock.
class TPace {
 public:
  void Set(std::int32_t speed, bool paused, double now);
  std::int32_t Speed() const { return speed_; }
  bool Paused() const { return paused_; }

  // Generations to make by `now`: none when paused, any number at speed 0.
  std::int64_t Due(double now);
  // `generations` were made.
  void Made(std::int64_t generations) { made_ += generations; }
  // Milliseconds from `now` until the next generation is due: 0 at speed 0
  // or when one is due; negative when paused.
  double Wait(double now) const;

 private:
  double DueAt(std::int64_t generation) const;

  std::int32_t speed_ = 0;
  bool paused_ = false;
  double since_ = 0;
  std::int64_t made_ = 0;
};

// The page's keys of the time control, where no text field takes them:
// Space pauses or goes on, the right arrow makes one generation.
enum class TTimeKey { kPauseOrGoOn, kStep };
// The key a browser names `key` ("ArrowRight", " "), if it is one of them.
std::optional<TTimeKey> TimeKeyNamed(std::string_view key);

}  // namespace rechtecke
