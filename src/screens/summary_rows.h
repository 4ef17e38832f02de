// SPDX-License-Identifier: MIT
// The TOTAL / LOCAL block of the summary, shared by the entry summary and
// the totals summary (which has no compression figure).
#pragma once

#include <cstdint>
#include <optional>

namespace kestravo {

struct SummaryAmounts {
  std::int64_t sent;
  std::int64_t rcvd;
  std::optional<std::int64_t> compression;  // no Compression row without it
  std::int64_t totalmsg;
  std::int64_t totalk;
  std::int64_t localmsg;
  std::int64_t localk;
};

// Writes the column heads and the rows of the block from the cursor down.
// Each amount becomes a value text first ("12" then the k in colour 7), which
// is inserted into a field of 10 bytes: its escapes count in the width.
void write_amount_rows(const SummaryAmounts& amounts);

}  // namespace kestravo
