// SPDX-License-Identifier: MIT
// Where a log's entries start, found without the index: the plain loop of
// reads of at most 81 characters from the start of the file, each tested for
// a first '='. And a check that an index finds every one of them, asked for
// in any order.
#pragma once

#include <cstdint>
#include <vector>

#include "log/log_index.h"
#include "files/text_stream.h"

namespace testing_support {

// Every entry start of the stream's file, read from its start.
std::vector<std::int64_t> every_entry_start(platform::TextStream& stream);

// The index of `log` holds exactly `want`: as many entries, and seek_entry
// finds each start (and leaves the stream there) asked for from the last to
// the first, from the first to the last and by strides across the log.
void expect_index_holds(kestravo::LogState& log, const std::vector<std::int64_t>& want);

}  // namespace testing_support
