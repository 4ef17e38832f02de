// SPDX-License-Identifier: MIT
// The connection lines of the shapes the host writes, told apart by how
// they begin: "Connected ... 'text', ...", "Used <protocol> ...", and the
// lines of failed calls and transfer errors ("Tried ...", "Connection
// Failure ...", "(<code>) ... Sending/Receiving ..."). For these the rules'
// result follows from where a few delimiters stand, found in one pass.
#pragma once

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// When the line is of a usual shape, applies the connection-line rules as
// apply_connection_line_in_order does, with the same result, and returns
// true. Returns false, the record untouched, for a line of any other shape:
// one with a zero byte, or where the phrases stand so that a cut of the
// text might hide one of them, or of more than 63 characters (the newline
// counted).
bool apply_usual_connection_line(net_struct& r, const LineView& line);

}  // namespace kestravo
