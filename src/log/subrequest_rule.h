// SPDX-License-Identifier: MIT
// The rule for a sub-request line ('S'): a coded text of the sub's type,
// and for the requests of other nodes also the node, chosen by the first
// known phrase the line contains.
#pragma once

#include <cstddef>

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// The prefix for a sub-request line text: "0/" to "4/" for the requests of
// other nodes, "-0/" to "-2/" for the responses to this host's requests.
const char* subrequest_prefix(const LineText& line, std::size_t length);

// Stores the coded text at index subsgot; beyond 20 the line is ignored.
// The general rule: it splits the line text where it stands.
void store_subrequest(net_struct& r, LineText& line, std::size_t length);

}  // namespace kestravo
