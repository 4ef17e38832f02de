// SPDX-License-Identifier: MIT
// The logs as plain text for a mail, at most 80 columns wide.
//
// The full report: for each log a heading and a table of its calls (one
// line each), then the totals of the calls selected, the node table, the
// files, and the decoded errors and sub requests, each naming its call.
// The summary: the headings, the totals, the nodes with most messages, the
// errors counted by kind and the failed calls (the first 100); nothing per
// call.
//
// Written as it is met: what the sections after the table list is held
// only up to the capacities of the totals' lists (the rest is counted).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/chunked_output.h"
#include "export/log_writer.h"
#include "export/report_table.h"
#include "log/coded_text_decoding.h"
#include "system/cp437.h"

namespace kestravo {

enum class ReportForm { full, summary };

class ReportWriter : public LogWriter {
 public:
  // `several_logs`: the calls of more than one log, each named by its log.
  ReportWriter(std::FILE* out, platform::GlyphSet glyphs, ReportForm form, bool several_logs);
  ~ReportWriter() override;
  void begin(const Selection& selection) override;
  bool needs_entry_count() const override { return true; }
  void begin_log(const LogInfo& log) override;
  double output_per_entry() const override { return layout_.form == ReportForm::full ? 81 : 0; }
  std::unique_ptr<EntryPart> make_part(const Selection& selection) const override;
  void write_part(const LogInfo& log, int first, const EntryPart& part) override;
  void end(std::span<const LogInfo> logs, const total_struct& totals) override;

  // How the calls of the log begun last are laid out: a part's too.
  struct Layout {
    ReportForm form;
    platform::GlyphSet glyphs;
    std::size_t number_width;  // of the entry numbers of the log's table
  };
  // The items the report still has room for, after the parts written: a
  // part made meanwhile keeps no more (what it would keep past them the
  // report has no room for), and only counts the rest.
  struct Room {
    std::atomic<std::size_t> errors, subreqs, failed_calls;
  };
  class Part;

 private:
  // An item of a section after the table: its call and its words.
  struct CallItem {
    bool response;  // of the sub requests: a response to this host's request
    std::string call;
    std::string words;
  };
  struct NodeTable;

  void write_wrapped(int indent, std::string_view bytes);
  void write_line(std::string_view text);
  void write_rows(int first, const Part& part);
  void keep_items(const std::string& log_name, int first, const Part& part);
  void count_calls(const std::string& log_name, int first, const Part& part);
  void write_totals(std::span<const LogInfo> logs, const total_struct& t);
  void write_call_sections(const total_struct& t);
  void write_summary_sections();

  ChunkedOutput out_;
  Layout layout_;
  bool several_logs_;
  std::string selection_;  // the selection in words, or empty
  bool not_tallied_shown_ = false;
  std::vector<CallItem> errors_, subreqs_;
  std::int64_t errors_seen_ = 0, subreqs_seen_ = 0;
  // The summary's counts.
  std::array<std::int64_t, static_cast<std::size_t>(ErrorKind::unknown_code) + 1> error_kinds_{};
  std::int64_t duplicates_ = 0, calls_ = 0, failed_ = 0;
  std::vector<std::string> failed_calls_;
  std::unique_ptr<NodeTable> nodes_;
  std::unique_ptr<Room> room_;
};

}  // namespace kestravo
