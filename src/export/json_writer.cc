// SPDX-License-Identifier: MIT
#include "export/json_writer.h"

#include <charconv>
#include <cstdio>

#include "export/entry_json.h"

namespace kestravo {

namespace {

void write_bound(JsonText& json, const std::optional<CallTime>& bound) {
  if (bound)
    json.text(iso_8601(*bound));
  else
    json.null();
}

}  // namespace

// Starts `json` afresh, so a value still in it must have been put out before.
void write_selection_json(JsonText& json, const Selection& s) {
  json.start();
  json.open_object();
  json.key("since");
  write_bound(json, s.since);
  json.key("until");
  write_bound(json, s.until);
  json.key("node");
  // Node 0 is written as 0, since only an unset node gives null; for the entry below, 0 itself
  // means none.
  if (s.node)
    json.number(*s.node);
  else
    json.null();
  json.key("failed").flag(s.failed);
  json.key("errors").flag(s.errors);
  json.key("entry");
  if (s.entry > 0)
    json.number(s.entry);
  else
    json.null();
  json.close_object();
}

void JsonWriter::begin(const Selection& selection) {
  char head[64];
  // At most 35 characters, 11 of an int and the comma, so the 64 bytes hold it whole and `size` is
  // what was written.
  const int size = std::snprintf(head, sizeof head, "{\"format\":\"kestravo-log\",\"version\":%d,",
                                 kJsonVersion);
  out_.put(head, static_cast<std::size_t>(size));
  write_selection_json(json_, selection);
  out_.put("\"selection\":");
  out_.put(json_.text());
  // The array and the document's object stay open for the entries until end() closes them.
  out_.put(",\"entries\":[");
}

// The index is left out here: write_part puts the number between the log's head and this tail.
// Each part has its own json_, so parts can be filled in several threads.
void JsonPart::write(int, const net_struct& entry, std::string& out) {
  append_entry_json_tail(json_, entry, out);
}

void JsonEntriesWriter::begin_log(const LogInfo& log) { head_ = entry_json_head(log, form_); }

std::unique_ptr<EntryPart> JsonEntriesWriter::make_part(const Selection& selection) const {
  return std::make_unique<JsonPart>(selection);
}

void JsonEntriesWriter::write_part(const LogInfo&, int first, const EntryPart& part) {
  const std::string& text = part.text();
  // The tails lie end to end in `text`: with ends 300 and 720, the second entry's is bytes 300 to
  // 719.
  std::size_t from = 0;
  char number[16];
  for (const EntryPart::Selected& s : part.selected()) {
    // Not reset by begin_log, so the separator also falls between the entries of two logs.
    if (!first_entry_) out_.put(separator_);
    first_entry_ = false;
    out_.put(head_);
    // `first` counts from 1 and the index from 0 within the part: first 4097 and index 2 give
    // entry 4099.
    const auto [end, ec] = std::to_chars(number, number + sizeof number, first + s.index);
    out_.put(number, static_cast<std::size_t>(end - number));
    out_.put(text.data() + from, s.end - from);
    out_.put(ending_);
    from = s.end;
    entry_written();
  }
}

void JsonWriter::end(std::span<const LogInfo> logs, const total_struct& totals) {
  out_.put("],\"logs\":");
  json_.start();
  json_.open_array();
  for (const LogInfo& log : logs) {
    json_.open_object();
    json_.key("number").number(log.number);
    json_.key("file").log_text(log.file);
    json_.key("path").log_text(log.path);
    json_.key("entries").number(log.entries);
    json_.key("selected").number(log.selected);
    json_.close_object();
  }
  json_.close_array();
  // Put out before json_ is used again for the totals.
  out_.put(json_.text());
  out_.put(",\"totals\":");
  write_totals_json(json_, totals);
  out_.put(json_.text());
  out_.put("}\n");
  out_.flush();
}

void JsonLinesWriter::entry_written() {
  if (!flush_each_) return;
  // The chunk is handed to the stream first, then the stream's own buffer is emptied; the other
  // way round the line could wait there.
  out_.flush();
  std::fflush(out_.file());
}

}  // namespace kestravo
