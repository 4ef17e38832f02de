// SPDX-License-Identifier: MIT
// A set of 16-bit numbers: those of its first few adds in a sorted list,
// and from then on a map of 65536 bits (8 KiB however many it holds).
// Nothing is held on the heap until the first number, so a set added to a
// few times (a range of a log of few entries) stays small, and one added to
// often costs a bit set an add.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestravo {

class NumberSet {
 public:
  // How many adds (repeats too) are listed before the set takes its map:
  // the list is then at most a sixteenth of the map's size.
  static constexpr std::size_t kMostListed = 256;

  // Inline, the add of a set that holds its map: one that is added to
  // often holds it soon.
  void add(std::uint16_t number) {
    if (!words_.empty()) {
      mark(number);
      return;
    }
    add_listed(number);
  }
  bool empty() const { return words_.empty() && listed_.empty(); }
  // Whether the numbers are held in the map of bits.
  bool mapped() const { return !words_.empty(); }

  // Calls f(number) for every number held, lowest first.
  template <class F>
  void for_each(F&& f) const {
    for (const std::uint16_t number : listed_) f(number);
    for (std::size_t w = 0; w < words_.size(); ++w)
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
        f(static_cast<std::uint16_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
  }

 private:
  // Lists the number, or takes the map once the list has had its adds.
  void add_listed(std::uint16_t number);
  void mark(std::uint16_t number) { words_[number / 64] |= std::uint64_t{1} << (number % 64); }

  static constexpr std::size_t kWords = (1 << 16) / 64;
  std::vector<std::uint16_t> listed_;  // ascending; empty once mapped
  std::size_t listed_adds_ = 0;
  std::vector<std::uint64_t> words_;
};

}  // namespace kestravo
