// SPDX-License-Identifier: MIT
// The lists of the detail screens, written the same way for the current
// entry and for the totals: each writes its heading and its items; the
// screen adds what follows the list and the closing pause.
#pragma once

#include <cstdint>
#include <functional>

#include "screens/coded_text.h"

namespace kestravo {

// Items of the error list before the screen stops with "Hit a key...";
// error texts and duplicate-post lines count together.
constexpr int kErrorLinesPerPause = 20;

// "Files Received:" and one line per text.
void write_file_list(const char (*texts)[21], int count);

// "Errors:", one line per error text, then one per duplicate-post subtype,
// pausing after every twentieth item and going on one line further down.
void write_error_list(const char (*texts)[81], int count, const std::uint16_t* dupes,
                      int dupes_count);

// "Requests for your sub(s):" and the decoded line of each request text
// among the sub-request texts (responses are skipped).
void write_request_list(const char (*texts)[81], int count, RequestWording wording);

// The frame of every detail screen: clears the screen, takes the scratch
// block (platform::OutOfMemory when it can't be had), writes the list, gives the
// block back and ends with "Hit a key...".
void show_detail_screen(const std::function<void()>& write_list);

}  // namespace kestravo
