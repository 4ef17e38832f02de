// SPDX-License-Identifier: MIT
// The bytes a log grew by, read as the indexing reads them: what a watch of
// the log (the viewer's, and --follow's) takes each time the file grows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "files/text_stream.h"

namespace kestravo {

struct GrowthScan {
  std::int64_t end = 0;    // where the log ends now (at a Ctrl-Z, if it holds one)
  bool line_ended = false;  // the last read ended with a line end
};

// Reads on from `from` in pieces of at most kEntryPieceChars, as the
// indexing reads, and calls `start` with the offset of each read that
// begins with '=' past `indexed`. `from` moves to the last read, the one
// that met the end: bytes appended later may lengthen it, never one before,
// so a line without end is not searched again and again.
GrowthScan scan_growth(platform::TextStream& stream, std::int64_t& from, std::int64_t indexed,
                       const std::function<void(std::int64_t)>& start);

// The first read at `offset`, by a stream of its own, so that no block kept
// from an earlier read hides what the file holds now: when the first read
// of the last entry is no longer what it was, the log was written anew.
std::string first_read_at(const platform::TextStream& stream, std::int64_t offset);

}  // namespace kestravo
