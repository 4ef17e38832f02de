// SPDX-License-Identifier: MIT
// Increasing file offsets kept in 4 bytes each, for an index of a file of
// any size: the low 32 bits of each, and where each further 4 GiB begins.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class OffsetList {
 public:
  // Appends an offset, at least 0 and not below the last one.
  void push_back(std::int64_t offset) {
    const auto high = static_cast<std::uint64_t>(offset) >> 32;
    while (steps_.size() < high) add_step(low_.size());
    low_.push_back(static_cast<std::uint32_t>(offset));
  }
  // Appends `count` offsets of one 4 GiB, the `high`-th (offset >> 32),
  // given by their low 32 bits: in order, none below the last one.
  void append_low_words(std::uint64_t high, const std::uint32_t* low, std::size_t count) {
    if (count == 0) return;
    while (steps_.size() < high) add_step(low_.size());
    low_.insert(low_.end(), low, low + count);
  }
  std::int64_t operator[](std::size_t i) const {
    // Most files end below 4 GiB, and most offsets of those that don't lie
    // below it too: those are found with no search.
    if (i < first_step_) return low_[i];
    const auto high = static_cast<std::uint64_t>(
        std::upper_bound(steps_.begin(), steps_.end(), i) - steps_.begin());
    return static_cast<std::int64_t>((high << 32) | low_[i]);
  }
  // Appends all of `more`, whose first offset is not below the last one.
  void append(const OffsetList& more) {
    // The steps this list has not reached yet are those of `more`, moved up
    // by the offsets already here.
    const std::size_t base = low_.size();
    for (std::size_t h = steps_.size(); h < more.steps_.size(); ++h)
      add_step(base + more.steps_[h]);
    low_.insert(low_.end(), more.low_.begin(), more.low_.end());
  }
  std::size_t size() const { return low_.size(); }
  bool empty() const { return low_.empty(); }
  void clear() {
    low_.clear();
    low_.shrink_to_fit();
    steps_.clear();
    first_step_ = kNoStep;
  }
  // Empties the list and keeps its room for the offsets to come.
  void restart() {
    low_.clear();
    steps_.clear();
    first_step_ = kNoStep;
  }
  // All the offsets, in order.
  std::vector<std::int64_t> values() const {
    std::vector<std::int64_t> all;
    for (std::size_t i = 0; i < size(); ++i) all.push_back((*this)[i]);
    return all;
  }

 private:
  void add_step(std::size_t at) {
    if (steps_.empty()) first_step_ = at;
    steps_.push_back(at);
  }

  static constexpr std::size_t kNoStep = SIZE_MAX;
  std::vector<std::uint32_t> low_;
  // steps_[h]: the first index whose offset is at least (h + 1) * 4 GiB;
  // the first of them, or kNoStep when there is none.
  std::vector<std::size_t> steps_;
  std::size_t first_step_ = kNoStep;
};

}  // namespace platform
