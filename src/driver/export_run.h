// SPDX-License-Identifier: MIT
// The runs that write the log for scripts and mail instead of showing it:
// start-up, indexing, parsing and totals as the viewer does them, with no
// terminal, no key and no file written.
#pragma once

#include <cstdio>
#include <string>

#include "system/cp437.h"

namespace kestravo {

enum class ExportFormat { json, report };

// Reads the host's files as start-up does (the host's option words in
// argv; without a settings file, or with C, the host's own files for this
// run only) and writes the open log to `out`. Returns 0, or 1 with the
// fatal message ("ERROR (n): ...") in `fatal`. Every fatal condition but a
// missing scratch block (error 1) stops the run before anything is written.
int run_export(ExportFormat format, int argc, char** argv, std::FILE* out,
               platform::GlyphSet glyphs, std::string& fatal);

}  // namespace kestravo
