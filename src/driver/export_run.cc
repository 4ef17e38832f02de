// SPDX-License-Identifier: MIT
#include "driver/export_run.h"

#include <algorithm>
#include <memory>
#include <new>

#include "driver/run_state.h"
#include "driver/startup.h"
#include "export/json_writer.h"
#include "export/log_export.h"
#include "export/report_writer.h"
#include "log/log_index.h"
#include "log/parser.h"
#include "system/heap.h"
#include "system/scratch_block.h"

namespace kestravo {

namespace {

std::unique_ptr<LogWriter> writer_for(ExportFormat format, std::FILE* out,
                                      platform::GlyphSet glyphs) {
  if (format == ExportFormat::json) return std::make_unique<JsonWriter>(out);
  return std::make_unique<ReportWriter>(out, glyphs);
}

// Writes the open log: every entry parsed once into the run's current
// entry, or with E=n only entry n written (bounded as the viewer bounds it).
void write_open_log(RunState& run, const HostOptions& options, LogWriter& writer) {
  LogState& log = run.log;
  const int only = options.entry_given && log.has_entries() ? log.entrynum + 1 : 0;
  const LogInfo info{log.lognum, "NETDAT" + std::to_string(log.lognum) + ".LOG",
                     log_path(run.logdir, log.lognum), log.num_recs + 1};
  export_log(
      info,
      [&run](int index) -> const net_struct& {
        read_log_entry(run.log, index, run.net_log);
        return run.net_log;
      },
      only, run.totals, writer);
}

}  // namespace

int run_export(ExportFormat format, int argc, char** argv, std::FILE* out,
               platform::GlyphSet glyphs, std::string& fatal) {
  auto run = std::make_unique<RunState>();
  int ernum = 0;
  try {
    // The writer parses and sums every entry itself: start-up only indexes.
    if (start_run(*run, argc, argv, [] {}, SettingsUse::kThisRunOnly, {}, LogRead::kIndexOnly)) {
      const auto writer = writer_for(format, out, glyphs);
      write_open_log(*run, read_host_options(argc, argv), *writer);
    } else {
      ernum = 2;
    }
  } catch (const FatalError& stop) {
    ernum = stop.ernum;
  } catch (const platform::OutOfMemory&) {
    ernum = 1;
  } catch (const std::bad_alloc&) {
    platform::release_way_out();
    ernum = 1;
  }
  close_log(run->log);
  if (ernum == 0) return 0;
  fatal = fatal_text(*run, ernum);
  return 1;
}

}  // namespace kestravo
