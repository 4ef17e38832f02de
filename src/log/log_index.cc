#include "log/log_index.h"

namespace kestravo {

std::string log_path(const char* logdir, int n) {
  return std::string(logdir) + "NETDAT" + std::to_string(n) + ".LOG";
}

bool open_log(LogState& log, const char* logdir) {
  close_log(log);
  log.net_log_file = platform::TextStream::open(log_path(logdir, log.lognum));
  return log.net_log_file != nullptr;
}

void close_log(LogState& log) {
  log.net_log_file.reset();
  log.file_pos.clear();
  log.num_recs = -1;
}

void get_file_positions(LogState& log, const EntryFound& found) {
  platform::TextStream& stream = *log.net_log_file;
  // Lines are read as into an 82-byte buffer (at most 81 characters); only
  // their first character matters.
  for (;;) {
    const std::int64_t start = stream.skip_to_line_starting('=', kEntryPieceChars);
    if (start < 0) break;
    log.file_pos.push_back(start);
    ++log.num_recs;
    if (found) found();
    if (stream.eof()) break;
  }
}

}  // namespace kestravo
