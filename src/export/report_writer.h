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
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/log_writer.h"
#include "log/coded_text_decoding.h"
#include "system/cp437.h"

namespace kestravo {

constexpr int kReportColumns = 80;

enum class ReportForm { full, summary };

class ReportWriter : public LogWriter {
 public:
  // `several_logs`: the calls of more than one log, each named by its log.
  ReportWriter(std::FILE* out, platform::GlyphSet glyphs, ReportForm form, bool several_logs);
  ~ReportWriter() override;
  void begin(const Selection& selection) override;
  void begin_log(const LogInfo& log) override;
  void entry(const LogInfo& log, int number, const net_struct& entry) override;
  void end(std::span<const LogInfo> logs, const total_struct& totals) override;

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
  void write_table_row(int number, const net_struct& e);
  void collect_items(const std::string& call, const net_struct& e);
  void count_entry(const std::string& log_name, int number, const net_struct& e);
  void write_totals(std::span<const LogInfo> logs, const total_struct& t);
  void write_call_sections(const total_struct& t);
  void write_summary_sections();

  std::FILE* out_;
  platform::GlyphSet glyphs_;
  ReportForm form_;
  bool several_logs_;
  std::string selection_;         // the selection in words, or empty
  std::size_t number_width_ = 0;  // of the entry numbers of the log's table
  std::string row_, line_;        // a line of the table, as bytes and as glyphs
  bool not_tallied_shown_ = false;
  std::vector<CallItem> errors_, subreqs_;
  std::int64_t errors_seen_ = 0, subreqs_seen_ = 0;
  // The summary's counts.
  std::array<std::int64_t, static_cast<std::size_t>(ErrorKind::unknown_code) + 1> error_kinds_{};
  std::int64_t duplicates_ = 0, calls_ = 0, failed_ = 0;
  std::vector<std::string> failed_calls_;
  std::unique_ptr<NodeTable> nodes_;
};

}  // namespace kestravo
