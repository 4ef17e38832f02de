// The rules for the message lines: files received ('+'), the coded error
// texts ('1' to '8'), duplicate posts ('9') and sub requests ('S'). 'M',
// 'R' and a zero byte are read and ignored.
#pragma once

namespace kestravo {

// True for the kind characters of the message section: "123456789+MSR"
// and the zero byte.
bool is_message_kind(int kind);

// Applies the rule of `kind` to the line text.
void apply_message_line(int kind, char* line);

}  // namespace kestravo
