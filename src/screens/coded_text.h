// SPDX-License-Identifier: MIT
// The display lines of the detail lists: the decoded error, sub-request,
// files-received and duplicate-post texts laid out in their colours. The
// entry screens and the totals screens write their lists through these, so
// both show every text the same way.
#pragma once

#include <cstdint>

#include "log/coded_text_decoding.h"

namespace kestravo {

// Writes the line of one files-received text: the coordinator line, the
// sub-info line, or a received file's three tokens as name.ext words. The
// line is always ended, by the text's own line end or by one added.
void write_file_line(const char* text);

// Writes the line of one error text: a plain text in colour 12 after four
// blanks, relying on its own line end; a coded text decoded into one line;
// nothing for a coded text whose code is not 1 to 8.
void write_error_line(const char* text);

// Writes the line of one duplicate-post subtype.
void write_duplicate_line(std::uint16_t subtype);

// Writes the decoded line of one request text (codes 0 to 4), or
// "Unknown Request Type" for any other code.
void write_request_line(const char* text, RequestWording wording);

// Writes the decoded line of one response text (codes -0 and -1), or
// "Unknown Response Type" for any other code.
void write_response_line(const char* text);

}  // namespace kestravo
