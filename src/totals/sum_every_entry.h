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
  const platform::TextStream& stream = *log.net_log_file;
  return index_and_parse_each(
      log, entry, found,
      [&sums, &then, &stream, held](const net_struct& parsed) {
        if (*held) {
          sums.add(**held);
          held->reset();
        }
        if (stream.eof())
          *held = std::make_unique<net_struct>(parsed);
        else
          sums.add(parsed);
        then(parsed);
      },
      block, limit);
}

}  // namespace kestravo
