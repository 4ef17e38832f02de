// SPDX-License-Identifier: MIT
// The runs that write the logs for scripts and mail instead of showing
// them: start-up, indexing, parsing and totals as the viewer does them,
// with no terminal, no key and no file written.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "driver/command_line.h"
#include "export/selection.h"
#include "system/cp437.h"

namespace kestravo {

enum class ExportFormat { json, json_lines, report, report_summary };

struct ExportRequest {
  ExportFormat format = ExportFormat::json;
  Selection selection;    // E=n is added from the host's words by run_export
  bool all_logs = false;  // NETDAT2, NETDAT1 and NETDAT0 as one timeline
  bool follow = false;    // --json-lines that goes on with what the log grows by
};

// The export the command line asks for, or nothing when it asks for none.
// A wrong export option leaves its problem (one line, naming the option)
// in `problem` and returns nothing.
std::optional<ExportRequest> export_request(const CommandLine& line, std::string& problem);

// Reads the host's files as start-up does (the host's option words in
// argv; without a settings file, or with C, the host's own files for this
// run only) and writes the log or logs to `out`. Returns 0, or 1 with the
// fatal message ("ERROR (n): ...") in `fatal`. Every fatal condition but a
// missing scratch block (error 1) stops the run before anything is
// written. With all logs, each one missing is named on standard error and
// skipped; none at all is error 2.
int run_export(const ExportRequest& request, int argc, char** argv, std::FILE* out,
               platform::GlyphSet glyphs, std::string& fatal);

}  // namespace kestravo
