// SPDX-License-Identifier: MIT
#include "driver/growth_scan.h"

#include "log/log_index.h"

namespace kestravo {

// Steps through the log in pieces, reporting new headers and leaving `from` at the last piece,
// which is then read again to see whether it ends a line. first_read_at gives callers the bytes to
// compare later.
GrowthScan scan_growth(platform::TextStream& stream, std::int64_t& from, std::int64_t indexed,
                       const std::function<void(std::int64_t)>& start) {
  GrowthScan scan;
  stream.seek(from);
  for (;;) {
    const std::int64_t at = stream.tell();
    const int first = stream.skip_line(kEntryPieceChars);
    if (first < 0) break;
    from = at;
    // The scan usually begins on the last known header: with `indexed` 900, the '=' at 900 is
    // passed over. An empty log passes -1, so offset 0 counts.
    if (first == '=' && at > indexed) start(at);
  }
  scan.end = stream.tell();
  // The last read again, for its end: a line end or not yet.
  char piece[kEntryPieceChars + 1];
  stream.seek(from);
  const std::size_t n = stream.read_line(piece, kEntryPieceChars);
  scan.line_ended = n > 0 && piece[n - 1] == '\n';
  return scan;
}

std::string first_read_at(const platform::TextStream& stream, std::int64_t offset) {
  std::unique_ptr<platform::TextStream> fresh = stream.share();
  if (!fresh || !fresh->seek(offset)) return {};
  char buf[kEntryPieceChars + 1];
  const std::size_t n = fresh->read_line(buf, kEntryPieceChars);
  return std::string(buf, n);
}

}  // namespace kestravo
