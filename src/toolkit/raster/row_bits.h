#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

// One bit per pixel of a row, in 64-bit words.

// The first position from x on, below limit, whose bit equals `set`; limit if
// there is none.
inline std::int32_t NextBit(const std::uint64_t* bits, std::int32_t x, std::int32_t limit,
                            bool set) {
  while (x < limit) {
    const auto w = static_cast<std::size_t>(x) / 64;
    std::uint64_t word = set ? bits[w] : ~bits[w];
    word &= ~std::uint64_t{0} << (static_cast<unsigned>(x) % 64);
    if (word != 0) {
      return std::min(limit, static_cast<std::int32_t>(w * 64) + std::countr_zero(word));
    }
    x = static_cast<std::int32_t>((w + 1) * 64);
  }
  return limit;
}

// The bits of positions [from, to) that fall into word w.
inline std::uint64_t SpanMask(std::size_t w, std::int32_t from, std::int32_t to) {
  const auto wordStart = static_cast<std::int32_t>(w * 64);
  const std::int32_t a = std::max(from, wordStart) - wordStart;
  const std::int32_t b = std::min(to, wordStart + 64) - wordStart;
  if (a >= b) return 0;
  const std::uint64_t upTo = b == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << b) - 1;
  return upTo & (~std::uint64_t{0} << a);
}

// Sets the bits of positions [from, to).
inline void SetBits(std::uint64_t* bits, std::int32_t from, std::int32_t to) {
  if (from >= to) return;
  const auto first = static_cast<std::size_t>(from) / 64;
  const auto last = static_cast<std::size_t>(to - 1) / 64;
  for (std::size_t w = first; w <= last; ++w) bits[w] |= SpanMask(w, from, to);
}

// Calls f(from, to) for every run of set bits of `word`, whose bit 0 stands
// for position `base`.
template <class F>
void ForEachRun(std::uint64_t word, std::int32_t base, F&& f) {
  while (word != 0) {
    const int from = std::countr_zero(word);
    const std::uint64_t rest = word >> from;
    const int length = rest == ~std::uint64_t{0} ? 64 - from : std::countr_one(rest);
    f(base + from, base + from + length);
    word = from + length >= 64 ? 0 : word & (~std::uint64_t{0} << (from + length));
  }
}
