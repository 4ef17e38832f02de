// SPDX-License-Identifier: MIT
// The rules for a connection line ('-'): the connection text, the protocol,
// and the plain error texts of failed calls and transfer errors.
#pragma once

#include <cstddef>

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// Applies every matching rule, in order, to the line text (which the
// splitting cuts: later rules see only up to the end of its first piece).
// The lines of the usual shapes take a shorter way with the same result.
void apply_connection_line(net_struct& r, const LineView& line);

// The same rules for a line of any shape, each tested as it comes.
void apply_connection_line_in_order(net_struct& r, const LineView& line);

// The reason appended to a transfer error text for an error code.
const char* transfer_error_reason(int code);

}  // namespace kestravo
