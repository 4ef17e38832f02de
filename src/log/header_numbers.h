// SPDX-License-Identifier: MIT
// The three numbers of a header line (the node, and the amounts sent and
// received) read at once from their fixed places, as the field-by-field
// read of each (read_decimal32_field) reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestravo {

// Where the fields stand in a header line, from its '=' on, and their widths.
struct HeaderNumberFields {
  static constexpr std::size_t kNodeAt = 21;
  static constexpr std::size_t kNodeWidth = 6;
  static constexpr std::size_t kSentAt = 31;
  static constexpr std::size_t kRcvdAt = 40;
  static constexpr std::size_t kAmountWidth = 4;
  // The bytes at the header that the read looks at.
  static constexpr std::size_t kBytesRead = kRcvdAt + kAmountWidth;
};

struct HeaderNumbers {
  std::int32_t node;
  std::int32_t sent;
  std::int32_t rcvd;
};

// The numbers of the header at h (kBytesRead bytes readable), when each of
// the three fields is the usual one: blanks, then digits up to its end (or
// blanks only). False for any other field, and `out` is then not set.
bool read_usual_header_numbers(const char* h, HeaderNumbers& out);

}  // namespace kestravo
