// SPDX-License-Identifier: MIT
#include "log/parser.h"

#include "log/connection_rules.h"
#include "log/entry_reader.h"
#include "log/header_reader.h"
#include "log/message_kinds.h"
#include "log/message_rules.h"
#include "log/net_struct.h"
#include "log/statistics_rules.h"
#include "system/scratch_block.h"

namespace kestravo {

namespace {

// The line rules a parse applies: those that take the usual shapes a
// shorter way, or each rule's general way alone.
struct UsualShapes {
  static void connection(net_struct& r, const LineView& line) { apply_connection_line(r, line); }
  static void statistics(net_struct& r, const LineView& line) { apply_statistics_line(r, line); }
  static void message(net_struct& r, int kind, LineText& line, std::size_t length) {
    apply_message_line(r, kind, line, length);
  }
};
struct GeneralWays {
  static void connection(net_struct& r, const LineView& line) {
    apply_connection_line_in_order(r, line);
  }
  static void statistics(net_struct& r, const LineView& line) {
    apply_statistics_line_general(r, line);
  }
  static void message(net_struct& r, int kind, LineText& line, std::size_t length) {
    apply_message_line_by_splitting(r, kind, line, length);
  }
};

// The sections after the header, in their order. One blank line may follow
// the connection lines and one the statistics lines; a zero byte after the
// second of these places is passed over too. The entry ends at the first
// kind character that fits no section still open, or at the end of the file.
template <class Rules>
[[gnu::always_inline]] inline void read_sections(EntryReader& reader, net_struct& r) {
  LineText line{};
  int kind = reader.read_kind();
  while (kind == '-') {
    Rules::connection(r, reader.read_text_view(line));
    kind = reader.read_kind();
  }
  if (kind == '\n') kind = reader.read_kind();
  while (kind == '!') {
    Rules::statistics(r, reader.read_text_view(line));
    kind = reader.read_kind();
  }
  if (kind == '\n') kind = reader.read_kind();
  if (kind == '\0') kind = reader.read_kind();
  while (is_message_kind(kind)) {
    if (message_line_stores(r, kind)) {
      const std::size_t length = reader.read_text(line);
      Rules::message(r, kind, line, length);
      kind = reader.read_kind();
    } else {
      // Nothing is stored meanwhile, so the lines passed over stay the same.
      kind = reader.skip_texts(message_store_classes(), stores_passed_over(r));
    }
  }
}

// The scratch block as a parse holds it; when it can't be had the record is
// left cleared, as a parse leaves it whenever it stops before the header.
[[gnu::always_inline]] inline platform::HeldScratchBlock hold_scratch(net_struct& record) try {
  return platform::HeldScratchBlock{};
} catch (...) {
  blank_header_fields(record);
  throw;
}

// The parse of the entry the stream stands at, once `to_entry` has moved it
// there (with the scratch block held, as every parse holds it; the parse
// takes no other block meanwhile). The record is cleared as blank_log_rec
// clears it: the header's fields by the header's read (the usual one
// stores them all), or here if the move stops the parse.
template <class Rules = UsualShapes, class ToEntry>
void read_entry(LogState& log, net_struct& record, const ToEntry& to_entry) {
  blank_section_fields(record);
  platform::HeldScratchBlock scratch = hold_scratch(record);
  try {
    to_entry();
  } catch (...) {
    blank_header_fields(record);
    throw;
  }
  EntryReader reader(*log.net_log_file);
  read_header(reader, scratch.get(), record);
  read_sections<Rules>(reader, record);
}

}  // namespace

void read_log_entry(LogState& log, int recnum, net_struct& record) {
  read_entry(log, record, [&log, recnum] { seek_entry(log, recnum); });
}

void read_log_entry_by_general_ways(LogState& log, int recnum, net_struct& record) {
  read_entry<GeneralWays>(log, record, [&log, recnum] { seek_entry(log, recnum); });
}

void read_log_entry_at(LogState& log, std::int64_t offset, net_struct& record) {
  read_entry(log, record, [&log, offset] { log.net_log_file->seek(offset); });
}

}  // namespace kestravo
