// SPDX-License-Identifier: MIT
// The first texts of one kind that a run of entries brought, as many as the
// totals can hold, and how many it brought in all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "log/net_struct.h"
#include "log/record_lists.h"

namespace kestravo {

// Texts of N bytes; the totals hold `Capacity` of them. No text past the
// first `Capacity` can reach the totals, whatever they held before.
template <std::size_t N, int Capacity>
class FirstTexts {
 public:
  // Takes the first `count` texts of an entry's table (none when below 0,
  // no more than the table holds).
  template <std::size_t L>
  void add(const char (&texts)[L][N], int count) {
    count = listed_count(texts, count);
    if (count <= 0) return;
    // Kept only until full: most entries of a busy log are only counted.
    if (!counting_ && !full()) keep(texts, count);
    brought_ += static_cast<std::uint64_t>(count);
  }

  // As many kept as the totals hold.
  bool full() const { return kept_.size() >= static_cast<std::size_t>(Capacity); }
  // The totals these are brought to will be full already: the texts kept
  // are let go, and from here on they are only counted.
  // Gives back the room kept beyond the texts, once no more will come.
  void shrink() { kept_.shrink_to_fit(); }
  void count_only() {
    std::vector<std::array<char, N>>().swap(kept_);
    counting_ = true;
  }

  const std::vector<std::array<char, N>>& kept() const { return kept_; }
  std::uint64_t brought() const { return brought_; }

 private:
  // Out of line, so that counting an entry's texts costs no more than that.
  [[gnu::noinline]] void keep(const char (*texts)[N], int count) {
    for (int i = 0; i < count && !full(); ++i) copy_text(kept_.emplace_back().data(), N, texts[i]);
  }

  std::vector<std::array<char, N>> kept_;
  std::uint64_t brought_ = 0;
  bool counting_ = false;
};

}  // namespace kestravo
