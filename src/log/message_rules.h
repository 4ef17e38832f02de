// SPDX-License-Identifier: MIT
// The rules for the message lines: files received ('+'), the coded error
// texts ('1' to '8'), duplicate posts ('9') and sub requests ('S'). 'M',
// 'R' and a zero byte are read and ignored (see message_kinds.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// Applies the rule of `kind` to the line text. A short line text (see
// message_pieces.h) is read where it stands; any other is split.
void apply_message_line(net_struct& r, int kind, LineText& line, std::size_t length);

// The general rule, for every line text: splits it where it stands (see
// splitter.h). apply_message_line stores what this stores, for every line
// text and record, and falls back on it for the texts that are not short.
void apply_message_line_by_splitting(net_struct& r, int kind, LineText& line, std::size_t length);

// Whether the rules build the masks of a short text from 32 bytes at a
// time (where the processor can) rather than 16; returns the setting
// before. On by default; off for testing the other way.
bool use_wide_message_masks(bool on);

// A duplicate post's subtype: each is kept once, in the order of its first
// line, and at most kMaxDupes of them.
inline void note_duplicate_post(net_struct& r, std::uint16_t subtype) {
  for (int i = 0; i < r.dupesgot; ++i)
    if (r.dupeposts[i] == subtype) return;
  if (r.dupesgot < kMaxDupes) r.dupeposts[r.dupesgot++] = subtype;
}

}  // namespace kestravo
