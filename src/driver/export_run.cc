// SPDX-License-Identifier: MIT
#include "driver/export_run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "driver/run_state.h"
#include "driver/startup.h"
#include "export/json_writer.h"
#include "export/log_export.h"
#include "export/report_writer.h"
#include "log/log_index.h"
#include "log/parser.h"
#include "system/heap.h"
#include "system/safe_text.h"
#include "system/scratch_block.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

namespace {

// The options that choose entries, each good only with an export.
constexpr Option kSelectionOptions[] = {Option::kAllLogs, Option::kSince, Option::kUntil,
                                        Option::kNode,    Option::kFailed, Option::kErrors};

// Looks the spelling up in the option table, so messages follow a renamed row; an option without a
// row gives "".
std::string option_name(Option option) {
  for (const OptionSpec& spec : known_options())
    if (spec.option == option) return std::string("--") + spec.name;
  return "";
}

// The formats asked for, at most one.
std::optional<ExportFormat> requested_format(const CommandLine& line, std::string& problem) {
  std::optional<ExportFormat> format;
  std::string first;
  // The order here, not that of the command line, decides the message: "--report --json" is
  // answered with "--json and --report exclude each other".
  const std::pair<Option, ExportFormat> formats[] = {{Option::kJson, ExportFormat::json},
                                                     {Option::kJsonLines, ExportFormat::json_lines},
                                                     {Option::kReport, ExportFormat::report}};
  for (const auto& [option, kind] : formats) {
    if (!line.has(option)) continue;
    if (format) {
      problem = first + " and " + option_name(option) + " exclude each other";
      return std::nullopt;
    }
    format = kind;
    first = option_name(option);
  }
  // value() dereferences the slot unchecked; the format test before it ensures that --report was
  // given. Both "--report" and "--report=" hold "" and keep the full report.
  if (format == ExportFormat::report && !line.value(Option::kReport).empty()) {
    if (line.value(Option::kReport) != "summary") {
      problem = "--report=" + platform::printable_line(line.value(Option::kReport)) +
                ": the report's one other form is --report=summary";
      return std::nullopt;
    }
    format = ExportFormat::report_summary;
  }
  // An empty result has two meanings, told apart by `problem`: set for a wrong request, left empty
  // when no format was asked for.
  return format;
}

// True means go on: the option is absent and `bound` is untouched, or its time was read. False
// comes with `problem` set.
bool read_time(const CommandLine& line, Option option, std::optional<CallTime>& bound,
               std::string& problem) {
  if (!line.has(option)) return true;
  bound = selection_time(line.value(option));
  if (!bound)
    problem = option_name(option) + " " + platform::printable_line(line.value(option)) +
              ": not a date and time (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS])";
  return bound.has_value();
}

}  // namespace

// Three outcomes: a request; nothing with `problem` set, for options that are wrong or don't go
// together; nothing with `problem` empty, when no export was asked for.
std::optional<ExportRequest> export_request(const CommandLine& line, std::string& problem) {
  // The test after requested_format takes any text in here for an error, so text left by the
  // caller must go first.
  problem.clear();
  const std::optional<ExportFormat> format = requested_format(line, problem);
  if (!problem.empty()) return std::nullopt;
  // An absent format also differs from json_lines, so --follow alone is answered here and not by
  // the check for a missing format.
  if (line.has(Option::kFollow) && format != ExportFormat::json_lines) {
    problem = "--follow needs --json-lines";
    return std::nullopt;
  }
  if (line.has(Option::kFollow) && line.has(Option::kAllLogs)) {
    problem = "--follow and --all-logs exclude each other";
    return std::nullopt;
  }
  if (!format) {
    // Without an export these options would have no effect, so they are refused. The first in the
    // array's order is named: "--node 5 --all-logs" complains of --all-logs.
    for (Option option : kSelectionOptions)
      if (line.has(option)) {
        problem = option_name(option) + " needs --json, --json-lines or --report";
        return std::nullopt;
      }
    return std::nullopt;
  }
  ExportRequest request;
  request.format = *format;
  Selection& s = request.selection;
  // The || stops at the first bad time, so `problem` names --since when both are wrong.
  if (!read_time(line, Option::kSince, s.since, problem) ||
      !read_time(line, Option::kUntil, s.until, problem))
    return std::nullopt;
  if (line.has(Option::kNode)) {
    s.node = selection_node(line.value(Option::kNode));
    if (!s.node) {
      problem = "--node " + platform::printable_line(line.value(Option::kNode)) +
                ": not a node number (0 to 65535)";
      return std::nullopt;
    }
  }
  s.failed = line.has(Option::kFailed);
  s.errors = line.has(Option::kErrors);
  request.all_logs = line.has(Option::kAllLogs);
  request.follow = line.has(Option::kFollow);
  return request;
}

namespace {

std::unique_ptr<LogWriter> writer_for(const ExportRequest& request, std::FILE* out,
                                      platform::GlyphSet glyphs) {
  switch (request.format) {
    case ExportFormat::json: return std::make_unique<JsonWriter>(out);
    case ExportFormat::json_lines: return std::make_unique<JsonLinesWriter>(out, false);
    case ExportFormat::report:
      return std::make_unique<ReportWriter>(out, glyphs, ReportForm::full, request.all_logs);
    case ExportFormat::report_summary: break;
  }
  // The summary form leaves the switch for this return, which gives the function a result on every
  // path.
  return std::make_unique<ReportWriter>(out, glyphs, ReportForm::summary, request.all_logs);
}

// The logs to write, opened, oldest first; each missing one is named on
// standard error. False when none can be opened (run.log then names log 0).
bool open_all_logs(RunState& run, std::vector<std::unique_ptr<LogState>>& logs) {
  // Start-up may have opened a log in run.log; each log, that one included, gets a LogState of its
  // own below.
  close_log(run.log);
  for (int n = kLastLog; n >= 0; --n) {
    auto log = std::make_unique<LogState>();
    log->lognum = n;
    if (open_log(*log, run.logdir))
      logs.push_back(std::move(log));
    else
      std::fprintf(stderr, "kestravo: skipped NETDAT%d.LOG: cannot open %s\n", n,
                   platform::printable_line(log_open_failure(run.logdir, n)).c_str());
  }
  run.log.lognum = 0;
  return !logs.empty();
}

// Writes the selected entries of one freshly opened log, the first of the
// export when `first`. E=n parses that entry alone, bounded to the log's
// entries as the viewer bounds it; else the log is read once, in ranges at
// once where it is big.
void write_log(RunState& run, const HostOptions& options, Selection selection, LogState& log,
               LogInfo& info, bool first, TotalsAccumulator& sums, LogWriter& writer) {
  if (!options.entry_given) {
    const LogPass pass = first ? export_first_log(log, info, selection, run.totals, sums, writer)
                               : export_fresh_log(log, info, selection, sums, writer);
    // The pass reports a shortage as a flag; throwing it here takes it to fatal_condition_of in
    // run_export, like the other failures.
    if (pass.out_of_memory) throw platform::OutOfMemory();
    return;
  }
  get_file_positions(log, [] {});
  info.entries = log.num_recs + 1;
  // options.entrynum counts from 0 and selection.entry from 1: in a log of 5 entries, an entrynum
  // of 9 is bounded to 4 and gives entry 5. An empty log is passed over because std::clamp needs
  // an upper bound no lower than its lower one. `selection` is a copy, so this bound does not
  // reach the next log.
  if (log.has_entries()) selection.entry = std::clamp(options.entrynum, 0, log.num_recs) + 1;
  export_log(
      info,
      [&run, &log](int index) -> const net_struct& {
        // Every entry is parsed into the same run.net_log, so the reference returned shows an
        // entry only until the next call.
        read_log_entry(log, index, run.net_log);
        return run.net_log;
      },
      selection, sums, writer);
}

// Writes the opened logs in order, and the totals of the entries selected.
void write_logs(RunState& run, const ExportRequest& request, const HostOptions& options,
                std::vector<LogState*> logs, LogWriter& writer) {
  std::vector<LogInfo> infos;
  Selection given = request.selection;
  // Bounded only from below here, since the logs may differ in length; write_log bounds it again
  // for each log. The writer's opening thus gets the number asked for.
  if (options.entry_given) given.entry = std::max(options.entrynum, 0) + 1;
  writer.begin(given);
  // One accumulator serves all the logs, so the totals given to writer.end cover the whole export
  // and not just the last log.
  TotalsAccumulator sums(run.totals);
  for (LogState* log : logs) {
    LogInfo info{log->lognum, "NETDAT" + std::to_string(log->lognum) + ".LOG",
                 log_path(run.logdir, log->lognum), -1};
    // infos.empty() marks the first log, which holds only because each info is added after its log
    // is written.
    write_log(run, options, given, *log, info, infos.empty(), sums, writer);
    close_log(*log);
    infos.push_back(std::move(info));
  }
  writer.end(infos, run.totals);
}

}  // namespace

int run_export(const ExportRequest& request, int argc, char** argv, std::FILE* out,
               platform::GlyphSet glyphs, std::string& fatal) {
  std::unique_ptr<RunState> run;
  // The work runs inside this call so that a failure comes back as a number. `run` is declared
  // outside it, because closing the log and wording the failure need the state afterwards.
  const int ernum = fatal_condition_of([&] {
    // Without the reserve for the way out memory is short already.
    if (!platform::reserve_way_out()) throw std::bad_alloc();
    run = std::make_unique<RunState>();
    // The export reads the log itself: start-up only opens it.
    const bool opened =
        start_run(*run, argc, argv, [] {}, SettingsUse::kThisRunOnly, {}, LogRead::kOpenOnly);
    // `all` owns the logs of --all-logs, and `logs` only points at them or at run->log, so `all`
    // must live until write_logs returns.
    std::vector<std::unique_ptr<LogState>> all;
    std::vector<LogState*> logs;
    if (request.all_logs) {
      // `opened` is not asked here: with --all-logs it doesn't matter whether start-up could open
      // its one log, as long as one of the set opens.
      if (open_all_logs(*run, all))
        for (auto& log : all) logs.push_back(log.get());
    } else if (opened) {
      logs.push_back(&run->log);
    }
    // The same number with which the viewer halts when it can't open a log.
    if (logs.empty()) throw FatalError{2};
    const auto writer = writer_for(request, out, glyphs);
    write_logs(*run, request, read_host_options(argc, argv), logs, *writer);
  });
  // Reached after success and failure alike; `run` is null when memory ran out before the state
  // was made.
  if (run) close_log(run->log);
  if (ernum == 0) return 0;
  // No run state could be had: a shortage before anything was read.
  fatal = run ? fatal_text(*run, ernum) : std::string(kOutOfMemoryLine);
  return 1;
}

}  // namespace kestravo
