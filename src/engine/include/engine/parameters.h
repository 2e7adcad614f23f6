#pragma once

#include <cstdint>

// The search's four parameters: their ranges and the values the window starts
// with. The window's scroll bars, the tools' option ranges and their help
// texts all read this one table.
struct TParameter {
  const char* Option;  // the command-line option of the tools
  std::int32_t Min;
  std::int32_t Start;
  std::int32_t Max;
};

inline constexpr TParameter kNumbers{"--numbers", 1, 20, 100};      // squares per layout
inline constexpr TParameter kSize{"--size", 0, 30, 100};            // half the side of a square
inline constexpr TParameter kVariation{"--variation", 1, 10, 100};  // largest shift by mutation
inline constexpr TParameter kMutate{"--mutate", 0, 1, 50};  // chance of a re-placement, percent

// The picture control's size in the window, and the largest picture the tools
// accept.
inline constexpr std::int32_t kPictureWidth = 409;
inline constexpr std::int32_t kPictureHeight = 393;
inline constexpr std::int32_t kMaxPictureSide = 4096;
