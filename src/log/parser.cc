#include "log/parser.h"

#include "driver/scratch_block.h"
#include "log/connection_rules.h"
#include "log/entry_reader.h"
#include "log/header_reader.h"
#include "log/log_index.h"
#include "log/message_kinds.h"
#include "log/message_rules.h"
#include "log/net_struct.h"
#include "log/statistics_rules.h"

namespace kestravo {

namespace {

// The sections after the header, in their order. One blank line may follow
// the connection lines and one the statistics lines; a zero byte after the
// second of these places is passed over too. The entry ends at the first
// kind character that fits no section still open, or at the end of the file.
void read_sections(EntryReader& reader) {
  LineText line;
  int kind = reader.read_kind();
  while (kind == '-') {
    reader.read_text(line);
    apply_connection_line(line);
    kind = reader.read_kind();
  }
  if (kind == '\n') kind = reader.read_kind();
  while (kind == '!') {
    reader.read_text(line);
    apply_statistics_line(line);
    kind = reader.read_kind();
  }
  if (kind == '\n') kind = reader.read_kind();
  if (kind == '\0') kind = reader.read_kind();
  while (is_message_kind(kind)) {
    if (message_line_stores(kind)) {
      reader.read_text(line);
      apply_message_line(kind, line);
    } else {
      reader.skip_text();
    }
    kind = reader.read_kind();
  }
}

}  // namespace

void read_log_entry(int recnum) {
  blank_log_rec();
  ScratchBlock scratch;
  platform::TextStream& log = *net_log_file;
  log.seek(file_pos[recnum]);
  EntryReader reader(log);
  read_header(reader, scratch.get());
  read_sections(reader);
}

}  // namespace kestravo
