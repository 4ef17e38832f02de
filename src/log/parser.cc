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

}  // namespace

void read_log_entry(LogState& log, int recnum, net_struct& record) {
  blank_log_rec(record);
  platform::ScratchBlock scratch;
  platform::TextStream& stream = *log.net_log_file;
  seek_entry(log, recnum);
  EntryReader reader(stream);
  read_header(reader, scratch.get(), record);
  read_sections(reader, record);
}

}  // namespace kestravo
