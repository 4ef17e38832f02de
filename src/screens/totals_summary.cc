// SPDX-License-Identifier: MIT
// The summary of the totals view: the sums of the open log in the TOTAL /
// LOCAL block of the entry summary, with no call details and no compression.
#include <optional>

#include "console/console.h"
#include "screens/screens.h"
#include "screens/summary_rows.h"
#include "totals/total_struct.h"

namespace kestravo {

void display_entry1(const total_struct& totals, int lognum) {
  prf("\006fTotals for NETDAT%d.LOG\n", lognum);
  nl();
  write_amount_rows({totals.sent, totals.rcvd, std::nullopt, totals.totalmsg, totals.totalk,
                     totals.localmsg, totals.localk});
}

}  // namespace kestravo
