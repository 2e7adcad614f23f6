#pragma once

#include <array>
#include <cstdint>

namespace rechtecke {

// A step of the page's guided lesson: the link that sets the page up for
// it (problem, method, V and M, speed, paused or not, the seed), and, for
// the step that compares, the comparison it runs: B's V and M and the runs
// of each. Its words are the words' table's "lessonN" keys: Title, Text
// (what to look at) and Question (which the next step answers).
struct TLessonStep {
  const char* Link = "";
  std::int32_t CompareVariation = 0;  // 0: no comparison
  std::int32_t CompareMutate = 0;
  std::int32_t CompareRepeat = 0;
  std::uint32_t CompareSeed = 0;
};

// The lesson, in its order: one layout and its total; luck alone; keep the
// best and breed from it; what V and M change; why the best never gets
// worse; two settings compared.
inline constexpr std::array<TLessonStep, 6> kLessonSteps{{
    {"numbers=6&size=45&seed=3&start&paused"},
    {"numbers=20&size=30&seed=3&start&speed=100&method=random"},
    {"numbers=20&size=30&seed=3&start&speed=1"},
    {"numbers=30&size=25&variation=40&mutate=20&seed=5&start&speed=1"},
    {"numbers=40&size=25&seed=3&start&speed=100"},
    {"numbers=22&size=30&variation=10&mutate=1&seed=7&start", 20, 3, 30, 7},
}};

}  // namespace rechtecke
