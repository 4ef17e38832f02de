// SPDX-License-Identifier: MIT
#include "totals/do_totals.h"

#include <memory>
#include <new>
#include <optional>

#include "system/heap.h"
#include "totals/ranged_pass.h"
#include "totals/sum_every_entry.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

namespace {

// Hands each entry to `each`.
struct HandTo {
  const EntryParsed& each;
  void operator()(const net_struct& parsed) const { each(parsed); }
};

struct HandToNoOne {
  void operator()(const net_struct&) const {}
};

// The end of a pass that held back the entry whose parse met the end of the
// log: it is summed last, as in order, and the sums without it are kept
// only when it is the log's last entry. What the read let go is given back,
// so that a log read again (S) leaves the memory where the first read left
// it, not scattered over more pages.
void end_pass(const LogState& log, const LogPass& pass, total_struct& totals,
              std::unique_ptr<net_struct>& held, std::unique_ptr<total_struct>* without_last) {
  if (held) {
    if (!pass.out_of_memory && pass.parsed == log.num_recs + 1)
      *without_last = std::unique_ptr<total_struct>(new (std::nothrow) total_struct(totals));
    TotalsAccumulator(totals, TotalsAccumulator::Resume{}).add(*held);
  }
  platform::give_back_free_memory();
}

}  // namespace

LogPass do_totals(LogState& log, net_struct& entry, total_struct& totals, const EntryFound& found,
                  const BlockRead& block, const EntryParsed& each,
                  std::unique_ptr<total_struct>* without_last) {
  LogPass pass;
  std::optional<LogPass> ranged;
  std::unique_ptr<net_struct> held;
  std::unique_ptr<net_struct>* hold = without_last != nullptr ? &held : nullptr;
  if (without_last != nullptr) without_last->reset();
  if (!each) ranged = index_and_total_in_ranges(log, entry, totals, found, block, {}, hold);
  if (ranged) {
    pass = *ranged;
  } else {
    held.reset();
    TotalsAccumulator sums(totals);
    pass = each ? sum_every_entry(log, entry, sums, found, block, platform::TextStream::kNoLimit,
                                  HandTo{each}, hold)
                : sum_every_entry(log, entry, sums, found, block, platform::TextStream::kNoLimit,
                                  HandToNoOne{}, hold);
  }
  end_pass(log, pass, totals, held, without_last);
  return pass;
}

LogPass do_totals_up_to(LogState& log, net_struct& entry, total_struct& totals,
                        const BlockRead& block, std::int64_t limit,
                        std::unique_ptr<total_struct>* without_last) {
  std::unique_ptr<net_struct> held;
  if (without_last != nullptr) without_last->reset();
  TotalsAccumulator sums(totals);
  const LogPass pass = sum_every_entry(log, entry, sums, {}, block, limit, HandToNoOne{},
                                       without_last != nullptr ? &held : nullptr);
  end_pass(log, pass, totals, held, without_last);
  return pass;
}

}  // namespace kestravo
