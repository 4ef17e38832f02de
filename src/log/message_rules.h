// SPDX-License-Identifier: MIT
// The rules for the message lines: files received ('+'), the coded error
// texts ('1' to '8'), duplicate posts ('9') and sub requests ('S'). 'M',
// 'R' and a zero byte are read and ignored (see message_kinds.h).
#pragma once

#include <cstddef>

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// Applies the rule of `kind` to the line text.
void apply_message_line(net_struct& r, int kind, LineText& line, std::size_t length);

}  // namespace kestravo
