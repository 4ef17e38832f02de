// SPDX-License-Identifier: MIT
// How many entries a log holds, counted as its index counts them, before a
// report that names the number in its heading reads them: by several
// threads at once, each over a range that starts at a line start.
#pragma once

#include "files/text_stream.h"

namespace kestravo {

// The entries of the log `stream` reads (left at offset 0 afterwards): by
// `threads` threads over as many ranges, or in one where that is 1, where
// the log is small or where the threads or streams can't be had.
int count_entries(platform::TextStream& stream, unsigned threads);

}  // namespace kestravo
