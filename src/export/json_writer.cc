// SPDX-License-Identifier: MIT
#include "export/json_writer.h"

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

void write_selection_json(JsonText& json, const Selection& s) {
  json.start();
  json.open_object();
  json.key("since");
  write_bound(json, s.since);
  json.key("until");
  write_bound(json, s.until);
  json.key("node");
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
  const int size = std::snprintf(head, sizeof head, "{\"format\":\"kestravo-log\",\"version\":%d,",
                                 kJsonVersion);
  out_.put(head, static_cast<std::size_t>(size));
  write_selection_json(json_, selection);
  out_.put("\"selection\":");
  out_.put(json_.text());
  out_.put(",\"entries\":[");
}

void JsonWriter::entry(const LogInfo& log, int number, const net_struct& entry) {
  write_entry_json(json_, log, number, entry, EntryForm::in_document);
  if (!first_entry_) out_.put(',');
  first_entry_ = false;
  out_.put(json_.text());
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
  out_.put(json_.text());
  out_.put(",\"totals\":");
  write_totals_json(json_, totals);
  out_.put(json_.text());
  out_.put("}\n");
  out_.flush();
}

void JsonLinesWriter::entry(const LogInfo& log, int number, const net_struct& entry) {
  write_entry_json(json_, log, number, entry, EntryForm::line);
  out_.put(json_.text());
  out_.put('\n');
  if (flush_each_) {
    out_.flush();
    std::fflush(out_.file());
  }
}

}  // namespace kestravo
