// SPDX-License-Identifier: MIT
// The amounts each entry brings and the total each is summed into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

struct AmountField {
  std::int16_t net_struct::*entry;
  std::int32_t total_struct::*total;
};

inline constexpr AmountField kAmountFields[] = {
    {&net_struct::sent, &total_struct::sent},         {&net_struct::rcvd, &total_struct::rcvd},
    {&net_struct::totalmsg, &total_struct::totalmsg}, {&net_struct::totalk, &total_struct::totalk},
    {&net_struct::localmsg, &total_struct::localmsg}, {&net_struct::localk, &total_struct::localk},
};
inline constexpr std::size_t kAmounts = std::size(kAmountFields);

}  // namespace kestravo
