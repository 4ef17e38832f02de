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

namespace {

// Opens log n the way open_log does; `failure` tells of the attempt that
// counts when none succeeds.
std::unique_ptr<platform::TextStream> open_log_file(const char* logdir, int n,
                                                    platform::HostFile& failure) {
  auto log = platform::TextStream::open(log_path(logdir, n), &failure);
  const std::string dir = logdir;
  if (log || failure.error != platform::OpenError::kMissing || dir.empty() || dir.back() == '/')
    return log;
  platform::HostFile with_slash;
  log = platform::TextStream::open(log_path((dir + "/").c_str(), n), &with_slash);
  if (!log && with_slash.error != platform::OpenError::kMissing) failure = with_slash;
  return log;
}

}  // namespace

bool open_log(const char* logdir) {
  close_log();
  platform::HostFile failure;
  net_log_file = open_log_file(logdir, lognum, failure);
  return net_log_file != nullptr;
}

std::string log_open_failure(const char* logdir, int n) {
  platform::HostFile failure;
  if (open_log_file(logdir, n, failure)) return log_path(logdir, n);
  return platform::open_failure_text(failure);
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
