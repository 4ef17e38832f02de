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

// The sections after the header, in their order. One blank line may follow
// the connection lines and one the statistics lines; a zero byte after the
// second of these places is passed over too. The entry ends at the first
// kind character that fits no section still open, or at the end of the file.
void read_sections(EntryReader& reader, net_struct& r) {
  LineText line{};
  int kind = reader.read_kind();
  while (kind == '-') {
    apply_connection_line(r, reader.read_text_view(line));
    kind = reader.read_kind();
  }
  if (kind == '\n') kind = reader.read_kind();
  while (kind == '!') {
    apply_statistics_line(r, reader.read_text_view(line));
    kind = reader.read_kind();
  }
  if (kind == '\n') kind = reader.read_kind();
  if (kind == '\0') kind = reader.read_kind();
  while (is_message_kind(kind)) {
    if (message_line_stores(r, kind)) {
      const std::size_t length = reader.read_text(line);
      apply_message_line(r, kind, line, length);
      kind = reader.read_kind();
    } else {
      // Nothing is stored meanwhile, so the lines passed over stay the same.
      kind = reader.skip_texts(message_store_classes(), stores_passed_over(r));
    }
  }
}

// The parse of the entry the stream stands at, once `to_entry` has moved it
// there (with the scratch block held, as every parse holds it).
template <class ToEntry>
void read_entry(LogState& log, net_struct& record, const ToEntry& to_entry) {
  blank_log_rec(record);
  platform::ScratchBlock scratch;
  to_entry();
  EntryReader reader(*log.net_log_file);
  read_header(reader, scratch.get(), record);
  read_sections(reader, record);
}

}  // namespace

void read_log_entry(LogState& log, int recnum, net_struct& record) {
  read_entry(log, record, [&log, recnum] { seek_entry(log, recnum); });
}

void read_log_entry_at(LogState& log, std::int64_t offset, net_struct& record) {
  read_entry(log, record, [&log, offset] { log.net_log_file->seek(offset); });
}

}  // namespace kestravo
