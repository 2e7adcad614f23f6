#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace rechtecke {

// An ordered list that owns its entries: count, read by 0-based position,
// append at the end, and clear. Entries are held by value in one block.
// Clearing ends the entries' lives but keeps the block, so a list that is
// filled and emptied again and again stops allocating once it has reached its
// largest size. Entries are plain records, so ending their lives is free.
template <class T>
class TList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  std::int32_t Count() const { return count_; }

  T& operator[](std::int32_t index) { return slots_[static_cast<std::size_t>(index)]; }
  const T& operator[](std::int32_t index) const { return slots_[static_cast<std::size_t>(index)]; }

  void Add(const T& item) {
    if (static_cast<std::size_t>(count_) == slots_.size()) {
      slots_.push_back(item);
    } else {
      slots_[static_cast<std::size_t>(count_)] = item;
    }
    ++count_;
  }

  void Clear() { count_ = 0; }

  std::span<T> Items() { return {slots_.data(), static_cast<std::size_t>(count_)}; }
  std::span<const T> Items() const { return {slots_.data(), static_cast<std::size_t>(count_)}; }

 private:
  std::vector<T> slots_;  // slots_[0 .. count_ - 1] are the entries
  std::int32_t count_ = 0;
};

}  // namespace rechtecke
