// SPDX-License-Identifier: MIT
// The amounts each entry brings and the total each is summed into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// An entry's amount as it stands (a marked amount is -1 and lowers its sum
// by one), and the 64-bit sum it goes into.
struct AmountField {
  std::int64_t (*entry)(const net_struct&);
  std::int64_t total_struct::*total;
};

inline constexpr AmountField kAmountFields[] = {
    {[](const net_struct& e) -> std::int64_t { return e.sent; }, &total_struct::sent},
    {[](const net_struct& e) -> std::int64_t { return e.rcvd; }, &total_struct::rcvd},
    {[](const net_struct& e) -> std::int64_t { return e.totalmsg; }, &total_struct::totalmsg},
    {[](const net_struct& e) -> std::int64_t { return e.totalk; }, &total_struct::totalk},
    {[](const net_struct& e) -> std::int64_t { return e.localmsg; }, &total_struct::localmsg},
    {[](const net_struct& e) -> std::int64_t { return e.localk; }, &total_struct::localk},
};
inline constexpr std::size_t kAmounts = std::size(kAmountFields);

// Adds modulo 2^64, so a sum wraps the same way however its amounts were
// grouped, and never overflows into undefined behaviour.
inline void add_wrapping(std::int64_t& sum, std::int64_t amount) {
  sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) +
                                  static_cast<std::uint64_t>(amount));
}

}  // namespace kestravo
