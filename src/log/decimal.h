// SPDX-License-Identifier: MIT
// Numbers in log lines, settings and replies: leading white space, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0. The result keeps the low 16 bits, as the fields do.
#pragma once

#include <cstdint>

namespace kestravo {

std::int16_t read_decimal16(const char* text);

}  // namespace kestravo
