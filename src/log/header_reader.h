// SPDX-License-Identifier: MIT
// The header line of an entry, read field by field by position from its
// '=' on. A field that the end of the file leaves unread keeps its cleared
// value.
#pragma once

#include <cstddef>

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// Reads the header into r, using `scratch` (platform::kScratchSize bytes) for
// the characters it does not keep.
void read_header(EntryReader& reader, char* scratch, net_struct& r);

}  // namespace kestravo
