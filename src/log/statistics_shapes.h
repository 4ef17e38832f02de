// SPDX-License-Identifier: MIT
// The statistics lines in the shapes the host writes them, recognised as a
// whole and applied directly, without the phrase search and the split of
// the general rule. Each shape admits only lines on which the general rule
// has exactly the effect applied here.
#pragma once

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// When the line text has one of these shapes, applies its effect and
// returns true; otherwise changes nothing and returns false. <n> is one or
// more digits; a label may stand behind a blank or at the very start; the
// line may end in carriage returns and newlines, and in nothing else.
//   " Total: <n> msgs, <n>k", " Local: ...", " Dead: ..." (node 0)
//   " @<n>: <n> msgs, <n>k"
//   " Compression: <n>%"
//   " Received file", followed by anything
//   and any text in which no phrase of the rule has its first character.
bool apply_statistics_shape(net_struct& r, const LineView& line);

}  // namespace kestravo
