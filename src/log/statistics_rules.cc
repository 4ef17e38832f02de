// SPDX-License-Identifier: MIT
#include "log/statistics_rules.h"

#include <cstdint>

#include "log/decimal.h"
#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/phrase_set.h"
#include "log/splitter.h"
#include "log/statistics_phrases.h"

namespace kestravo {

namespace {

constexpr PhraseSet<6> kStatisticsPhrases(kStatisticsPhraseTexts);

// A piece ends at a delimiter or at the end of the text, and no delimiter
// of these sets is a digit, a sign or white space: the number read up to
// the piece's end is the one read of the piece cut out and terminated.
std::int32_t number_of(Piece piece) {
  return piece.begin == nullptr
             ? 0
             : read_decimal32(piece.begin, static_cast<std::size_t>(piece.end - piece.begin));
}

// A line of the shape "<label>: <count> msgs, <size>k": pieces 2 and 4, as
// 'm' and 'k' end the count and the size.
void read_count_and_size(PieceReader pieces, std::int32_t& count, std::int32_t& size) {
  pieces.next(delims::kCount);
  count = number_of(pieces.next(delims::kCount));
  pieces.next(delims::kCount);
  size = number_of(pieces.next(delims::kCount));
}

}  // namespace

void apply_statistics_line_general(net_struct& r, const LineView& line) {
  // The rules split the text up to its first zero byte and never test it
  // again, so they read it where it stands.
  std::size_t length = 0;
  const auto ends = kStatisticsPhrases.first_ends_in_line(line.text, line.length, length);
  const auto has = [&ends](StatisticsPhrase i) { return ends[i] != PhraseSet<6>::kAbsent; };
  const PieceReader pieces(line.text, length);
  if (has(kReceivedFile)) return;
  if (has(kCompression)) {
    r.compression = number_of(PieceReader(pieces).piece(2, delims::kColon));
  } else if (has(kTotal)) {
    read_count_and_size(pieces, r.totalmsg, r.totalk);
  } else if (has(kLocal)) {
    read_count_and_size(pieces, r.localmsg, r.localk);
  } else if (r.numnodes >= kMaxNodes) {
    // A node line would be dropped: nothing to split.
  } else if (has(kDead)) {
    std::int32_t messages = 0;
    std::int32_t size = 0;
    read_count_and_size(pieces, messages, size);
    add_node_statistics(r, 0, messages, size);
  } else if (has(kNode)) {
    // " @12: 3 msgs, 4k": node, count, then the size behind "sgs".
    PieceReader split(pieces);
    split.next(delims::kNodeCount);
    auto node = static_cast<std::uint16_t>(number_of(split.next(delims::kNodeCount)));  // low 16 bits
    std::int32_t messages = number_of(split.next(delims::kNodeCount));
    split.next(delims::kNodeCount);
    std::int32_t size = number_of(split.next(delims::kNodeCount));
    add_node_statistics(r, node, messages, size);
  }
}

}  // namespace kestravo
