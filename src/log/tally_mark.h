// SPDX-License-Identifier: MIT
// An amount of the header the host did not tally: it marks it with a 'T'
// instead of a number, and the record holds -1 for it.
#pragma once

#include <cstdint>

namespace kestravo {

constexpr std::int16_t kNotTallied = -1;

constexpr bool tallied(std::int16_t amount) { return amount != kNotTallied; }

}  // namespace kestravo
