// SPDX-License-Identifier: MIT
// The logs as JSON, written as they are met, each entry's object written
// apart (see entry_json.h) and handed on in large chunks; nothing of a log
// is held beyond the entry being written.
//
// JsonWriter: one document on one line (no byte of it below 0x20 but its
// closing line end): the selection, the entries, the logs read and the
// totals of the entries selected.
// JsonLinesWriter: one line for each entry and nothing else, for tools
// that read a line at a time.
#pragma once

#include <cstdio>

#include "export/chunked_output.h"
#include "export/json_text.h"
#include "export/log_writer.h"

namespace kestravo {

class JsonWriter : public LogWriter {
 public:
  explicit JsonWriter(std::FILE* out) : out_(out) {}
  void begin(const Selection& selection) override;
  void begin_log(const LogInfo&) override {}
  void entry(const LogInfo& log, int number, const net_struct& entry) override;
  void end(std::span<const LogInfo> logs, const total_struct& totals) override;

 private:
  ChunkedOutput out_;
  JsonText json_;
  bool first_entry_ = true;
};

class JsonLinesWriter : public LogWriter {
 public:
  // `flush_each` hands every line on at once (for a reader that waits for it).
  JsonLinesWriter(std::FILE* out, bool flush_each) : out_(out), flush_each_(flush_each) {}
  void begin(const Selection&) override {}
  void begin_log(const LogInfo&) override {}
  void entry(const LogInfo& log, int number, const net_struct& entry) override;
  void end(std::span<const LogInfo>, const total_struct&) override { out_.flush(); }

 private:
  ChunkedOutput out_;
  JsonText json_;
  bool flush_each_;
};

// The selection as the document names it (for tests and the writer).
void write_selection_json(JsonText& json, const Selection& selection);

}  // namespace kestravo
