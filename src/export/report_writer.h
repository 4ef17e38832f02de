// SPDX-License-Identifier: MIT
// The log as plain text for a mail, at most 80 columns wide: a heading, a
// table of the calls (one line each), then the totals, the node table, the
// files, the decoded errors and the decoded sub requests, one section after
// another. Written as it is met, so nothing of the log is held.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "export/log_writer.h"
#include "system/cp437.h"

namespace kestravo {

constexpr int kReportColumns = 80;

class ReportWriter : public LogWriter {
 public:
  ReportWriter(std::FILE* out, platform::GlyphSet glyphs) : out_(out), glyphs_(glyphs) {}
  void begin(const LogInfo& log) override;
  void entry(int number, const net_struct& entry) override;
  void end(const total_struct& totals) override;

 private:
  // A text of the log (or of the decoding), cut into lines of the report's
  // width after `indent` blanks; the lines after the first go further in.
  void write_wrapped(int indent, std::string_view bytes);
  void write_line(std::string_view text);

  std::FILE* out_;
  platform::GlyphSet glyphs_;
  std::string file_;
  std::size_t number_width_ = 0;  // of the entry numbers in the table
  std::string row_, line_;        // a line of the table, as bytes and as glyphs
};

}  // namespace kestravo
