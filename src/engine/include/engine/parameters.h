#pragma once

#include <array>
#include <cstdint>

namespace rechtecke {

// The search's four parameters: their ranges, the values the window starts
// with, and their names. The window's scroll bars, the tools' options and
// help texts, the experiment's settings, the plots and breeding all read
// this one table.
struct TParameter {
  const char* Option;  // the command-line option of the tools
  const char* Short;   // the letter in tables and plots
  const char* Long;    // the axis title of the plots
  const char* Help;    // what the tools' help says of it
  std::int32_t Min;
  std::int32_t Start;
  std::int32_t Max;
};

inline constexpr TParameter kNumbers{
    "--numbers", "N", "number of squares N", "squares per layout", 1, 20, 100};
inline constexpr TParameter kSize{"--size", "S", "half side S", "half the side of a square", 0,
                                  30,       100};
inline constexpr TParameter kVariation{
    "--variation", "V", "variation width V", "largest shift by mutation", 1, 10, 100};
inline constexpr TParameter kMutate{
    "--mutate", "M", "mutation rate M (%)", "chance of a new random place in percent", 0, 1, 50};

// One setting of the four parameters, the start values unless given.
struct TParameters {
  std::int32_t Numbers = kNumbers.Start;
  std::int32_t Size = kSize.Start;
  std::int32_t Variation = kVariation.Start;
  std::int32_t Mutate = kMutate.Start;
  friend bool operator==(const TParameters&, const TParameters&) = default;
};

// The four in their order, each with where a setting holds its value.
struct TParameterField {
  const TParameter* Parameter;
  std::int32_t TParameters::*Value;
};
inline constexpr std::array<TParameterField, 4> kParameters{{
    {&kNumbers, &TParameters::Numbers},
    {&kSize, &TParameters::Size},
    {&kVariation, &TParameters::Variation},
    {&kMutate, &TParameters::Mutate},
}};

// The picture control's size in the window, and the largest picture the tools
// accept.
inline constexpr std::int32_t kPictureWidth = 409;
inline constexpr std::int32_t kPictureHeight = 393;
inline constexpr std::int32_t kMaxPictureSide = 4096;

// The generations a tool's run may make unless told otherwise.
inline constexpr std::int32_t kDefaultMaxGenerations = 100000;

}  // namespace rechtecke
