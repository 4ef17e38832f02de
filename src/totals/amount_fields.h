// SPDX-License-Identifier: MIT
// The amounts each entry brings and the total each is summed into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// The 64-bit sums the amounts of the entries go into, and an entry's
// amounts as they stand (a marked amount is -1 and lowers its sum by one),
// in the same order.
inline constexpr std::int64_t total_struct::*kAmountSums[] = {
    &total_struct::sent,   &total_struct::rcvd,     &total_struct::totalmsg,
    &total_struct::totalk, &total_struct::localmsg, &total_struct::localk,
};
inline constexpr std::size_t kAmounts = std::size(kAmountSums);
using Amounts = std::array<std::int64_t, kAmounts>;

inline Amounts amounts_of(const net_struct& e) {
  return {e.sent, e.rcvd, e.totalmsg, e.totalk, e.localmsg, e.localk};
}

// Adds modulo 2^64, so a sum wraps the same way however its amounts were
// grouped, and never overflows into undefined behaviour.
inline void add_wrapping(std::int64_t& sum, std::int64_t amount) {
  sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) +
                                  static_cast<std::uint64_t>(amount));
#if defined(__GNUC__)
  // Each sum is added on its own, in place: paired sums are otherwise put
  // into vector adds, and widening the 16- and 32-bit amounts into them
  // takes twice the instructions of the plain adds. (An empty statement
  // that says the sum is in memory now; it emits nothing.)
  asm("" : "+m"(sum));
#endif
}

// Adds an entry's amounts to sum(0) ... sum(5), in the order of kAmountSums,
// each straight from its field: an array of them made first is read back in
// wider pieces than it was written, which stalls the processor at every
// entry.
template <class Sum>
inline void add_amounts_to(const Sum& sum, const net_struct& e) {
  add_wrapping(sum(0), e.sent);
  add_wrapping(sum(1), e.rcvd);
  add_wrapping(sum(2), e.totalmsg);
  add_wrapping(sum(3), e.totalk);
  add_wrapping(sum(4), e.localmsg);
  add_wrapping(sum(5), e.localk);
}
inline void add_amounts(Amounts& sums, const net_struct& e) {
  add_amounts_to([&sums](std::size_t i) -> std::int64_t& { return sums[i]; }, e);
}
inline void add_amounts(total_struct& t, const net_struct& e) {
  add_amounts_to([&t](std::size_t i) -> std::int64_t& { return t.*kAmountSums[i]; }, e);
}
static_assert(kAmounts == 6, "add_amounts adds every amount");

}  // namespace kestravo
