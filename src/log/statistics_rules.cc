// SPDX-License-Identifier: MIT
#include "log/statistics_rules.h"

#include <cstdint>

#include "log/decimal.h"
#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/phrase_set.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

enum StatisticsPhrase : std::size_t { kReceivedFile, kCompression, kTotal, kLocal, kDead, kNode };
constexpr PhraseSet<6> kStatisticsPhrases({"Received file", "Compression", "Total", "Local", "Dead",
                                           "@"});

std::int32_t number_of(const char* piece) { return read_decimal32(or_empty(piece)); }

// A line of the shape "<label>: <count> msgs, <size>k": pieces 2 and 4, as
// 'm' and 'k' end the count and the size.
void read_count_and_size(char* line, std::int32_t& count, std::int32_t& size) {
  Splitter split(line);
  split.next(delims::kCount);
  count = number_of(split.next(delims::kCount));
  split.next(delims::kCount);
  size = number_of(split.next(delims::kCount));
}

}  // namespace

void apply_statistics_line(net_struct& r, LineText& line, std::size_t length) {
  const PhrasesIn<6> phrases(kStatisticsPhrases, line, length);
  if (phrases.has(kReceivedFile)) return;
  if (phrases.has(kCompression)) {
    r.compression = number_of(Splitter(line).piece(2, delims::kColon));
  } else if (phrases.has(kTotal)) {
    read_count_and_size(line, r.totalmsg, r.totalk);
  } else if (phrases.has(kLocal)) {
    read_count_and_size(line, r.localmsg, r.localk);
  } else if (r.numnodes >= kMaxNodes) {
    // A node line would be dropped: nothing to split.
  } else if (phrases.has(kDead)) {
    std::int32_t messages = 0;
    std::int32_t size = 0;
    read_count_and_size(line, messages, size);
    add_node_statistics(r, 0, messages, size);
  } else if (phrases.has(kNode)) {
    // " @12: 3 msgs, 4k": node, count, then the size behind "sgs".
    Splitter split(line);
    split.next(delims::kNodeCount);
    auto node = static_cast<std::uint16_t>(number_of(split.next(delims::kNodeCount)));  // low 16 bits
    std::int32_t messages = number_of(split.next(delims::kNodeCount));
    split.next(delims::kNodeCount);
    std::int32_t size = number_of(split.next(delims::kNodeCount));
    add_node_statistics(r, node, messages, size);
  }
}

}  // namespace kestravo
