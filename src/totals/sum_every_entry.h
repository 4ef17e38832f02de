// SPDX-License-Identifier: MIT
// The loop of a summing pass: every entry parsed is summed, then handed on.
#pragma once

#include <cstdint>
#include <memory>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "files/text_stream.h"

namespace kestravo {

// Every entry the pass parses, summed into `sums` and then handed to
// `then`; with `held`, one whose parse met the end of the log is held out of
// the sums instead, until another entry follows it. `then` is called inline
// from the one call the pass makes an entry, so that what it does costs no
// call of its own.
template <class Sums, class Then>
LogPass sum_every_entry(LogState& log, net_struct& entry, Sums& sums, const EntryFound& found,
                        const BlockRead& block, std::int64_t limit, const Then& then,
                        std::unique_ptr<net_struct>* held) {
  if (held == nullptr) {
    return index_and_parse_each(
        log, entry, found,
        [&sums, &then](const net_struct& parsed) {
          sums.add(parsed);
          then(parsed);
        },
        block, limit);
  }
  // Held by the one reference the call keeps, so that it needs no room
  // of its own.
  struct Holding {
    Sums& sums;
    const Then& then;
    const platform::TextStream& stream;
    std::unique_ptr<net_struct>& held;
  } holding{sums, then, *log.net_log_file, *held};
  return index_and_parse_each(
      log, entry, found,
      [&holding](const net_struct& parsed) {
        if (holding.held) {
          holding.sums.add(*holding.held);
          holding.held.reset();
        }
        if (holding.stream.eof())
          holding.held = std::make_unique<net_struct>(parsed);
        else
          holding.sums.add(parsed);
        holding.then(parsed);
      },
      block, limit);
}

}  // namespace kestravo
