#include "log/log_index.h"

#include "console/console.h"

namespace kestravo {

std::unique_ptr<platform::TextStream> net_log_file;
std::int64_t file_pos[kIndexSlots] = {};
int num_recs = -1;
int lognum = 0;
int entrynum = 0;

std::string log_path(const char* logdir, int n) {
  return std::string(logdir) + "NETDAT" + std::to_string(n) + ".LOG";
}

bool open_log(const char* logdir) {
  close_log();
  net_log_file = platform::TextStream::open(log_path(logdir, lognum));
  return net_log_file != nullptr;
}

void close_log() { net_log_file.reset(); }

void get_file_positions() {
  platform::TextStream& log = *net_log_file;
  int found = 0;
  // Lines are read as into an 82-byte buffer (at most 81 characters); only
  // their first character matters.
  constexpr std::size_t kLineChars = 81;
  do {
    std::int64_t start = log.tell();
    if (log.skip_line(kLineChars) == '=') {
      file_pos[found++] = start;
      prf(".");
      ++num_recs;
    }
  } while (!log.eof() && !log.failed() && found < kMaxEntries);
}

}  // namespace kestravo
