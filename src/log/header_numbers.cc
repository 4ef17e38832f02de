// SPDX-License-Identifier: MIT
#include "log/header_numbers.h"

#include "log/decimal.h"

namespace kestravo {

#if !defined(__SSE2__)
// Without the vector steps: one field at a time.
bool read_usual_header_numbers(const char* h, HeaderNumbers& out) {
  using F = HeaderNumberFields;
  const auto usual = [](const char* field, std::size_t width) {
    std::size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    while (i < width && field[i] >= '0' && field[i] <= '9') ++i;
    return i == width;
  };
  if (!usual(h + F::kNodeAt, F::kNodeWidth) || !usual(h + F::kSentAt, F::kAmountWidth) ||
      !usual(h + F::kRcvdAt, F::kAmountWidth))
    return false;
  out = {read_decimal32(h + F::kNodeAt, F::kNodeWidth), read_decimal32(h + F::kSentAt, F::kAmountWidth),
         read_decimal32(h + F::kRcvdAt, F::kAmountWidth)};
  return true;
}
#endif

}  // namespace kestravo
