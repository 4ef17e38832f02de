// SPDX-License-Identifier: MIT
#include "totals/number_set.h"

#include <algorithm>

namespace kestravo {

void NumberSet::add_listed(std::uint16_t number) {
  // Repeats count too, so even one number added over and over moves the set to its map at the
  // 257th add.
  if (listed_adds_ < kMostListed) {
    ++listed_adds_;
    const auto at = std::lower_bound(listed_.begin(), listed_.end(), number);
    if (at == listed_.end() || *at != number) listed_.insert(at, number);
    return;
  }
  words_.assign(kWords, 0);
  for (const std::uint16_t listed : listed_) mark(listed);
  // Swapped rather than cleared, which would keep the list's memory.
  std::vector<std::uint16_t>().swap(listed_);
  mark(number);
}

}  // namespace kestravo
