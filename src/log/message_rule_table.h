// SPDX-License-Identifier: MIT
// A table of the message-line rules by kind character.
#pragma once

#include <array>
#include <cstddef>

#include "log/entry_reader.h"
#include "log/net_struct.h"

namespace kestravo {

// The rule of a kind character, with the line's arguments, each rule taking
// the ones it needs.
using MessageRule = void (*)(net_struct& r, int kind, LineText& line, std::size_t length);
using MessageRuleTable = std::array<MessageRule, 256>;

}  // namespace kestravo
