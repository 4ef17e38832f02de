// SPDX-License-Identifier: MIT
// The rules for a statistics line ('!'): compression, totals, local
// messages and the per-node statistics (the dead-net line is node 0).
#pragma once

#include <cstddef>

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// Applies the first matching rule to the line text: the lines of the
// usual shapes (statistics_shapes.h) directly, every other one by the
// general rule, with the same effect.
void apply_statistics_line(net_struct& r, const LineView& line);

// The general rule, for any line text whatever: the phrases searched for,
// then the pieces split out of the text.
void apply_statistics_line_general(net_struct& r, const LineView& line);

}  // namespace kestravo
