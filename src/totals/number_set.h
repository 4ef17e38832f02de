// SPDX-License-Identifier: MIT
// A set of 16-bit numbers as a map of 65536 bits, had only once the first
// number is added: 8 KiB however many numbers it holds.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestravo {

class NumberSet {
 public:
  void add(std::uint16_t number) {
    if (words_.empty()) words_.assign(kWords, 0);
    words_[number / 64] |= std::uint64_t{1} << (number % 64);
  }
  bool empty() const { return words_.empty(); }

  // Calls f(number) for every number held, lowest first.
  template <class F>
  void for_each(F&& f) const {
    for (std::size_t w = 0; w < words_.size(); ++w)
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
        f(static_cast<std::uint16_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
  }

 private:
  static constexpr std::size_t kWords = (1 << 16) / 64;
  std::vector<std::uint64_t> words_;
};

}  // namespace kestravo
