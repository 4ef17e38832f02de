// SPDX-License-Identifier: MIT
#include "log/header_numbers.h"

#include "log/decimal.h"

namespace kestravo {

#if !defined(__SSE2__)
// Without the vector steps: one field at a time.
template <NodeFields kNode>
bool read_header_numbers(const char* h, HeaderNumbers& out) {
  using F = HeaderNumberFields;
  // Blanks, then digits, then (where allowed) blanks, up to the end.
  const auto usual = [](const char* field, std::size_t width, bool trailing_blanks) {
    std::size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    while (i < width && field[i] >= '0' && field[i] <= '9') ++i;
    while (trailing_blanks && i < width && field[i] == ' ') ++i;
    return i == width;
  };
  if (!usual(h + F::kNodeAt, F::kNodeWidth, kNode == NodeFields::kFromEitherEnd) ||
      !usual(h + F::kSentAt, F::kAmountWidth, false) || !usual(h + F::kRcvdAt, F::kAmountWidth, false))
    return false;
  out = {read_decimal32(h + F::kNodeAt, F::kNodeWidth), read_decimal32(h + F::kSentAt, F::kAmountWidth),
         read_decimal32(h + F::kRcvdAt, F::kAmountWidth)};
  return true;
}

template bool read_header_numbers<NodeFields::kToTheEnd>(const char* h, HeaderNumbers& out);
template bool read_header_numbers<NodeFields::kFromEitherEnd>(const char* h, HeaderNumbers& out);
#endif

}  // namespace kestravo
