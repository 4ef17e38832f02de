// SPDX-License-Identifier: MIT
#include "totals/do_totals.h"

#include <memory>
#include <new>
#include <optional>

#include "system/heap.h"
#include "totals/ranged_pass.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

namespace {

// Every entry the pass parses, summed and then handed on; with `held`, one
// whose parse met the end of the log is held out of the sums instead, until
// another entry follows it.
template <class Sums>
LogPass sum_every_entry(LogState& log, net_struct& entry, Sums& sums, const EntryFound& found,
                        const BlockRead& block, std::int64_t limit, const EntryParsed& each,
                        std::unique_ptr<net_struct>* held) {
  const platform::TextStream& stream = *log.net_log_file;
  return index_and_parse(
      log, entry, found,
      [&sums, &each, &stream, held](const net_struct& parsed) {
        if (held != nullptr && *held) {
          sums.add(**held);
          held->reset();
        }
        if (held != nullptr && stream.eof())
          *held = std::make_unique<net_struct>(parsed);
        else
          sums.add(parsed);
        if (each) each(parsed);
      },
      block, limit);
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
    pass = sum_every_entry(log, entry, sums, found, block, platform::TextStream::kNoLimit, each,
                           hold);
  }
  if (held) {
    // The entry held is the last one parsed: summed last, as in order. The
    // sums without it are kept only when it is the log's last entry.
    if (!pass.out_of_memory && pass.parsed == log.num_recs + 1)
      *without_last = std::unique_ptr<total_struct>(new (std::nothrow) total_struct(totals));
    TotalsAccumulator(totals, TotalsAccumulator::Resume{}).add(*held);
  }
  // What the read let go is given back, so that a log read again (S) leaves
  // the memory where the first read left it, not scattered over more pages.
  platform::give_back_free_memory();
  return pass;
}

LogPass do_totals(LogState& log, net_struct& entry, TotalsPart& part, const EntryFound& found,
                  std::int64_t limit, const EntryParsed& each, const BlockRead& block,
                  std::unique_ptr<net_struct>* held) {
  return sum_every_entry(log, entry, part, found, block, limit, each, held);
}

}  // namespace kestravo
