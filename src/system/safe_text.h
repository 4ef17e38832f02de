// SPDX-License-Identifier: MIT
// Text from outside (a log, the settings, the environment) made safe to
// write to a terminal as one line.
#pragma once

#include <string>

namespace platform {

// The text with every byte below 0x20 and every byte 0x7F-0x9F shown as '?'.
std::string printable_line(const std::string& text);

}  // namespace platform
