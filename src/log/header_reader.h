// The header line of an entry, read field by field by position from its
// '=' on. A field that the end of the file leaves unread keeps its cleared
// value.
#pragma once

#include <cstddef>

#include "log/entry_reader.h"

namespace kestravo {

constexpr std::size_t kScratchSize = 100;

// Reads the header into net_log, using `scratch` (kScratchSize bytes) for
// the characters it does not keep.
void read_header(EntryReader& reader, char* scratch);

}  // namespace kestravo
