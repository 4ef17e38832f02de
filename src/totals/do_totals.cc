#include "console/console.h"
#include "log/log_index.h"
#include "log/parser.h"
#include "totals/total_struct.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

void do_totals() {
  prf("Calculating Totals...");
  TotalsAccumulator sums(totals);
  for (int recnum = 0; recnum <= num_recs; ++recnum) {
    prf(".");
    read_log_entry(recnum);
    sums.add(net_log);
  }
  nl();
}

}  // namespace kestravo
