// SPDX-License-Identifier: MIT
#include "totals/first_seen_numbers.h"

#include <bit>

namespace kestravo {

namespace {

constexpr std::size_t kFirstSlots = 16;

}  // namespace

FirstSeenNumbers::Found FirstSeenNumbers::find_or_add(std::uint16_t number) {
  std::size_t at = 0;
  if (!slots_.empty()) {
    at = probe(number);
    if (slots_[at] != 0) return {slots_[at] - 1u, false};
  }
  if (2 * (in_order_.size() + 1) > slots_.size()) {
    grow();
    at = probe(number);
  }
  in_order_.push_back(number);
  slots_[at] = static_cast<std::uint32_t>(in_order_.size());
  return {in_order_.size() - 1, true};
}

// The slot holding `number`, or the free slot where it belongs.
std::size_t FirstSeenNumbers::probe(std::uint16_t number) const {
  std::size_t mask = slots_.size() - 1;
  // Multiplying by 2^32 / phi spreads neighbouring numbers over the table.
  std::size_t at = (std::uint32_t{number} * 2654435769u) >> shift_;
  while (slots_[at] != 0 && in_order_[slots_[at] - 1] != number) at = (at + 1) & mask;
  return at;
}

void FirstSeenNumbers::grow() {
  std::size_t size = slots_.empty() ? kFirstSlots : 2 * slots_.size();
  slots_.assign(size, 0);
  shift_ = 32u - static_cast<unsigned>(std::countr_zero(size));
  for (std::size_t i = 0; i < in_order_.size(); ++i) {
    slots_[probe(in_order_[i])] = static_cast<std::uint32_t>(i + 1);
  }
}

}  // namespace kestravo
