// SPDX-License-Identifier: MIT
#include "screens/summary_rows.h"

#include "console/console.h"
#include "screens/value_text.h"

namespace kestravo {

// Writes the block row by row, pairing total and local amounts while there are local ones. The
// value texts are temporaries that live until their prf statement ends, so their text must not be
// kept beyond it.
void write_amount_rows(const SummaryAmounts& a) {
  prf("               \006eTOTAL:                             LOCAL:\n");
  prf("            \006bSent       \0067: \006c%-10s               \006bMessages\0067: \006c%-10s\n",
      k_value(a.sent).text, count_value(a.localmsg).text);
  prf("            \006bReceived   \0067: \006c%-10s               \006bSize    \0067: \006c%-10s\n",
      k_value(a.rcvd).text, k_value(a.localk).text);
  // Tests for presence, not value: a compression of 0 still gets its row.
  if (a.compression)
    prf("            \006bCompression\0067: \006c%-10s\n", percent_value(*a.compression).text);
  prf("            \006bMessages   \0067: \006c%-10s\n", count_value(a.totalmsg).text);
  prf("            \006bSize       \0067: \006c%-10s\n", k_value(a.totalk).text);
}

}  // namespace kestravo
