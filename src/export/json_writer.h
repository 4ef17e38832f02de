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
#include <memory>
#include <string>

#include "export/chunked_output.h"
#include "export/entry_json.h"
#include "export/entry_part.h"
#include "export/json_text.h"
#include "export/log_writer.h"

namespace kestravo {

// The entries of a part as JSON objects without their numbers.
class JsonPart : public EntryPart {
 public:
  using EntryPart::EntryPart;

 private:
  void write(int index, const net_struct& entry, std::string& out) override;
  JsonText json_;
};

// What both writers share: the parts' objects joined with their numbers.
class JsonEntriesWriter : public LogWriter {
 public:
  void begin_log(const LogInfo& log) override;
  double output_per_entry() const override { return 650; }
  std::unique_ptr<EntryPart> make_part(const Selection& selection) const override;
  void write_part(const LogInfo& log, int first, const EntryPart& part) override;

 protected:
  JsonEntriesWriter(std::FILE* out, EntryForm form, const char* separator, const char* ending)
      : out_(out), form_(form), separator_(separator), ending_(ending) {}
  // After each entry written.
  virtual void entry_written() {}

  ChunkedOutput out_;
  JsonText json_;

 private:
  EntryForm form_;
  std::string head_;       // of the entries of the log begun last
  const char* separator_;  // before every entry but the first
  const char* ending_;     // after every entry
  bool first_entry_ = true;
};

class JsonWriter : public JsonEntriesWriter {
 public:
  explicit JsonWriter(std::FILE* out) : JsonEntriesWriter(out, EntryForm::in_document, ",", "") {}
  void begin(const Selection& selection) override;
  void end(std::span<const LogInfo> logs, const total_struct& totals) override;
};

class JsonLinesWriter : public JsonEntriesWriter {
 public:
  // `flush_each` hands every line on at once (for a reader that waits for it).
  JsonLinesWriter(std::FILE* out, bool flush_each)
      : JsonEntriesWriter(out, EntryForm::line, "", "\n"), flush_each_(flush_each) {}
  void begin(const Selection&) override {}
  void end(std::span<const LogInfo>, const total_struct&) override { out_.flush(); }

 private:
  void entry_written() override;
  bool flush_each_;
};

// The selection as the document names it (for tests and the writer).
void write_selection_json(JsonText& json, const Selection& selection);

}  // namespace kestravo
