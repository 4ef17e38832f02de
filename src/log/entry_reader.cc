/*
 * Reads kind characters and line texts from the log, giving the file's end its own result.
 */
#include "log/entry_reader.h"

namespace kestravo {

int EntryReader::read_kind() {
  char c[2];
  if (log_.read_line(c, 1) == 0) return kEndOfEntryFile;
  return static_cast<unsigned char>(c[0]);
}

void EntryReader::read_text(LineText& line) {
  if (log_.read_line(line, kLineTextMax) == 0) line[0] = '\0';
}

}  // namespace kestravo
