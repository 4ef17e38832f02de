// SPDX-License-Identifier: MIT
#include "driver/follow_export.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "driver/followed_entries.h"
#include "driver/run_state.h"
#include "driver/startup.h"
#include "files/log_watch.h"
#include "log/log_index.h"
#include "system/heap.h"
#include "system/program_exit.h"
#include "system/signals.h"
#include "system/standard_streams.h"

namespace kestravo {

namespace {

using Clock = FollowedEntries::Clock;
using platform::LogCheck;
using platform::OpenFileChange;
using platform::PathState;

// Standard output could not take a line: the follow ends.
struct OutputClosed {};

// The lines for standard output, written straight to its descriptor: each
// look's lines go out at once, the entries there are at the start in large
// writes, and a signal ends a write the reader keeps waiting (no buffer is
// left behind to block the way out).
class LineOutput {
 public:
  explicit LineOutput(int fd) : fd_(fd) {}
  void put(std::string_view line) {
    pending_.append(line);
    pending_.push_back('\n');
    if (pending_.size() >= kChunk) flush();
  }
  void flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
      // A reader that does not read keeps the write waiting: the wait is
      // for room or a signal, whichever comes first.
      pollfd fds[2] = {{fd_, POLLOUT, 0}, {platform::signal_wake_fd(), POLLIN, 0}};
      ::poll(fds, 2, -1);
      if (int sig = platform::pending_termination()) throw platform::ProgramExit{128 + sig};
      const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        platform::note_standard_output_failure(errno);
        throw OutputClosed{};
      }
    }
    pending_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  int fd_;
  std::string pending_;
};

// The log under its name, opened and indexed; nothing when it can't be
// opened now.
std::unique_ptr<LogState> open_indexed(const RunState& run, int lognum) {
  auto log = std::make_unique<LogState>();
  log->lognum = lognum;
  if (!open_log(*log, run.logdir)) return nullptr;
  get_file_positions(*log, {});
  return log;
}

// Waits for a notification, the watch's period, the last entry's quiet
// time or a signal, whichever comes first.
void wait_for_news(const platform::LogWatch& watch, const FollowedEntries& entries) {
  int timeout = watch.due_in_ms();
  const int quiet = entries.quiet_due_in_ms(Clock::now());
  if (quiet >= 0) timeout = std::min(timeout, quiet);
  pollfd fds[2] = {{platform::signal_wake_fd(), POLLIN, 0}, {watch.wake_fd(), POLLIN, 0}};
  ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
  platform::drain_signal_wakes();
}

class Follow {
 public:
  Follow(RunState& run, FollowedEntries& entries, LineOutput& out)
      : run_(run), entries_(entries), out_(out) {}

  [[noreturn]] void run() {
    watch_ = watch_of(entries_.log());
    for (;;) {
      out_.flush();
      if (int sig = platform::pending_termination()) throw platform::ProgramExit{128 + sig};
      wait_for_news(*watch_, entries_);
      if (int sig = platform::pending_termination()) throw platform::ProgramExit{128 + sig};
      // Before the last entry is written for standing still, a last look:
      // bytes that came meanwhile would only make it be written again.
      if (watch_->due() || entries_.quiet_due_in_ms(Clock::now()) == 0) look(watch_->check());
      entries_.write_when_quiet(Clock::now());
    }
  }

 private:
  static std::unique_ptr<platform::LogWatch> watch_of(LogState& log) {
    return std::make_unique<platform::LogWatch>(log.net_log_file->path(),
                                                log.net_log_file->descriptor());
  }

  void look(const LogCheck& check) {
    if (check.open == OpenFileChange::kShrunk || check.open == OpenFileChange::kGone ||
        (check.open != OpenFileChange::kSame && entries_.written_anew()))
      written_anew_ = true;
    // A file renamed away is read to its end first: calls appended just
    // before the rename count.
    if (!written_anew_ && check.open == OpenFileChange::kGrew) entries_.take_growth(Clock::now());
    if (written_anew_) {
      start_again();
    } else if (check.path == PathState::kOtherFile) {
      entries_.finish_file();
      start_again();
    }
  }

  // The file under the log's name from its start; until it can be opened,
  // the one open now is watched on.
  void start_again() {
    std::unique_ptr<LogState> fresh = open_indexed(run_, entries_.log().lognum);
    if (!fresh || !entries_.start(std::move(*fresh), Clock::now())) return;
    written_anew_ = false;
    watch_ = watch_of(entries_.log());
  }

  RunState& run_;
  FollowedEntries& entries_;
  LineOutput& out_;
  std::unique_ptr<platform::LogWatch> watch_;
  bool written_anew_ = false;
};

}  // namespace

int run_follow_export(const ExportRequest& request, int argc, char** argv, std::FILE* out,
                      std::string& fatal) {
  platform::install_signal_handlers(false);
  std::unique_ptr<RunState> run;
  int status = 1;
  const int ernum = fatal_condition_of([&] {
    // Without the reserve for the way out memory is short already.
    if (!platform::reserve_way_out()) throw std::bad_alloc();
    run = std::make_unique<RunState>();
    try {
      if (!start_run(*run, argc, argv, [] {}, SettingsUse::kThisRunOnly, {}, LogRead::kIndexOnly))
        throw FatalError{2};
      const HostOptions options = read_host_options(argc, argv);
      std::fflush(out);
      LineOutput lines(fileno(out));
      FollowedEntries entries(request.selection, options.entry_given ? options.entrynum : -1,
                              [&lines](std::string_view line) { lines.put(line); });
      if (!entries.start(std::move(run->log), Clock::now())) throw FatalError{2};
      Follow(*run, entries, lines).run();
    } catch (const platform::ProgramExit& exit) {
      status = exit.status;
    } catch (const OutputClosed&) {
    }
  });
  if (run) close_log(run->log);
  if (ernum == 0) return status;
  fatal = run ? fatal_text(*run, ernum) : std::string(kOutOfMemoryLine);
  return 1;
}

}  // namespace kestravo
