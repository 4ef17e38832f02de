// SPDX-License-Identifier: MIT
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace e2e {

// The directory has to exist: canonical throws on a missing path, and it resolves symbolic links,
// so the expected line holds the real absolute path.
std::string no_host_here_line(const std::string& dir) {
  const std::filesystem::path where =
      dir.empty() ? std::filesystem::current_path() : std::filesystem::canonical(dir);
  return "kestravo: looked for CONFIG.DAT in " + where.string() +
         "; run kestravo in the host's main directory (the one holding CONFIG.DAT), or name "
         "it with --dir DIR\n";
}

namespace {

// What the job-control parent reports about the program.
struct Event {
  char kind;  // 'P' pid, 'S' stopped, 'C' continued, 'X' ended (value: wait status)
  int value;
};

// Events cross the pipe as raw structs, which works because both ends are the same forked binary
// and a write this small is never split.
void send_event(int fd, char kind, int value) {
  Event e{kind, value};
  [[maybe_unused]] ssize_t n = ::write(fd, &e, sizeof e);
}

// The pointers lead into the strings' own buffers, so the vector passed in must outlive the result
// and stay unchanged; execve needs the closing null.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

[[noreturn]] void exec_program(std::vector<std::string> args, std::vector<std::string> env) {
  std::vector<std::string> argv{KESTRAVO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // Ignored signals stay ignored across exec. The job-control parent ignores SIGHUP before it
  // forks, so without this reset the program would never notice a hang-up.
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::execve(KESTRAVO_BINARY, c_strings(argv).data(), c_strings(env).data());
  ::_exit(127);
}

// The steady clock keeps deadlines right when the system time is changed during a test.
long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// Starts from a fixed list, not the caller's environment, so results don't depend on who runs the
// tests; only the sanitizer options are passed through.
std::vector<std::string> session_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env{"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
  for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* v = std::getenv(pass)) env.push_back(std::string(pass) + "=" + v);
  for (const std::string& e : extra) {
    const std::string name = e.substr(0, e.find('='));
    // Removing first makes an entry replace an earlier one: "TERM=dumb" leaves a single TERM. The
    // "=" in the prefix keeps "LANG" from also removing "LANGUAGE=...".
    std::erase_if(env, [&](const std::string& have) { return have.rfind(name + "=", 0) == 0; });
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  return env;
}

std::vector<Page> transcript_pages(const std::vector<std::string>& args, const std::string& keys) {
  const PipedRun run = run_piped(args, session_environment(), keys);
  // A line holding only a form feed ends a page. "a\n\f\nb\n\f\n" first gives {a}, {b} and an
  // empty page, which the final pop_back removes.
  std::vector<Page> pages(1);
  std::istringstream text(run.out);
  for (std::string line; std::getline(text, line);) {
    if (line == "\f") {
      pages.emplace_back();
    } else {
      pages.back().push_back(line);
    }
  }
  pages.pop_back();
  return pages;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtySession::PtySession(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       int cols, int rows, const KeyInput& keys)
    : screen_(cols, rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  // The size is set before the program exists, so it finds the right one at its first look. The
  // settings are read before the fork for the same reason: nothing has changed them yet.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  ::tcgetattr(slave_, &initial_);
  int events[2];
  int errors[2];
  if (::pipe(events) != 0 || ::pipe(errors) != 0) throw std::runtime_error("pipe failed");
  int key_input = -1;
  if (keys.kind == KeyInput::kFile) {
    key_input = ::open(keys.path_or_bytes.c_str(), O_RDONLY | O_CLOEXEC);
  } else if (keys.kind == KeyInput::kPipe) {
    // The bytes wait in the pipe, whose writing end is closed at once.
    int p[2];
    if (::pipe(p) != 0) throw std::runtime_error("pipe failed");
    // Nobody reads the pipe yet, so the bytes must fit into its buffer; a longer input would block
    // here.
    [[maybe_unused]] ssize_t n = ::write(p[1], keys.path_or_bytes.data(), keys.path_or_bytes.size());
    ::close(p[1]);
    key_input = p[0];
  }
  if (keys.kind != KeyInput::kTerminal && key_input < 0)
    throw std::runtime_error("no key input");

  // All descriptors are opened before this fork, so both sides inherit them, and each then closes
  // the ends it doesn't use.
  helper_ = ::fork();
  if (helper_ == 0) {
    // The job-control parent: a session of its own on the terminal, the
    // program in a foreground process group of its own, as a shell would
    // start it, so that Ctrl-Z really stops it.
    ::close(master_);
    ::close(events[0]);
    ::close(errors[0]);
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::signal(SIGHUP, SIG_IGN);
    // This pipe holds the program back until its process group is in the foreground. Started
    // earlier, it could be stopped by SIGTTIN or SIGTTOU when it reads the terminal or changes its
    // settings.
    int go[2];
    if (::pipe(go) != 0) ::_exit(126);
    pid_t program = ::fork();
    if (program == 0) {
      ::close(go[1]);
      ::close(events[1]);
      ::setpgid(0, 0);
      char c;
      // Returns on the byte from the parent, or at end of file if the parent has died, since the
      // child closed its own writing end above.
      [[maybe_unused]] ssize_t n = ::read(go[0], &c, 1);
      ::close(go[0]);
      ::dup2(key_input >= 0 ? key_input : slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(errors[1], 2);
      ::close(slave_);
      ::close(errors[1]);
      exec_program(args, env);
    }
    ::setpgid(program, program);
    ::tcsetpgrp(slave_, program);
    ::close(go[0]);
    [[maybe_unused]] ssize_t n = ::write(go[1], "g", 1);
    ::close(go[1]);
    ::close(slave_);
    ::close(errors[1]);
    // The pid has to be the first event, because the constructor takes it from the first read and
    // rejects any other kind.
    send_event(events[1], 'P', program);
    for (;;) {
      int status = 0;
      // WUNTRACED and WCONTINUED make waitpid return on stops and resumes too; without them only
      // the program's end would be seen.
      if (::waitpid(program, &status, WUNTRACED | WCONTINUED) < 0) ::_exit(1);
      if (WIFSTOPPED(status)) {
        send_event(events[1], 'S', WSTOPSIG(status));
      } else if (WIFCONTINUED(status)) {
        send_event(events[1], 'C', 0);
      } else {
        send_event(events[1], 'X', status);
        ::_exit(0);
      }
    }
  }
  if (key_input >= 0) ::close(key_input);
  ::close(events[1]);
  ::close(errors[1]);
  events_ = events[0];
  errors_ = errors[0];
  set_nonblocking(master_);
  set_nonblocking(errors_);
  Event first{};
  // This read is still blocking, so it waits for the helper's first report; a helper that exits
  // before sending it gives end of file and the exception. The descriptor turns non-blocking only
  // afterwards, as pump reads it until it is empty.
  if (::read(events_, &first, sizeof first) != sizeof first || first.kind != 'P')
    throw std::runtime_error("the program did not start");
  program_ = first.value;
  set_nonblocking(events_);
}

PtySession::~PtySession() {
  // A program known to have ended is left alone, since the kernel may have given its pid to
  // another process.
  if (!status_ && program_ > 0) {
    ::kill(program_, SIGKILL);
    ::kill(program_, SIGCONT);
  }
  // The helper exits by itself after reaping the program, so this wait ends soon after the kill
  // and leaves no zombie.
  if (helper_ > 0) ::waitpid(helper_, nullptr, 0);
  for (int fd : {master_, slave_, events_, errors_})
    if (fd >= 0) ::close(fd);
}

void PtySession::type(const std::string& bytes) {
  // Bytes written to the master side count as keyboard input: "\032" becomes SIGTSTP for the
  // foreground group while the terminal has ISIG set and that byte as its suspend character.
  [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
}

void PtySession::signal(int sig) { ::kill(program_, sig); }

void PtySession::hang_up() {
  ::close(master_);
  // With -1, poll passes over the entry, and pump and drain_output skip the terminal.
  master_ = -1;
  // Our own hold on the terminal side must go too, or it stays alive.
  ::close(slave_);
  slave_ = -1;
}

void PtySession::resize(int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
  screen_.resize(cols, rows);
}

termios PtySession::settings() const {
  // After hang_up both descriptors are -1, tcgetattr fails and the zeroed struct is returned.
  termios t{};
  ::tcgetattr(slave_ >= 0 ? slave_ : master_, &t);
  return t;
}

// One round of reading, on which all the waits rest: screen_, output_, error_, stopped_ and
// status_ change only while something pumps or drains.
void PtySession::pump(int timeout_ms) {
  pollfd fds[3] = {{master_, POLLIN, 0}, {events_, POLLIN, 0}, {errors_, POLLIN, 0}};
  if (::poll(fds, 3, timeout_ms) <= 0) return;
  char buf[8192];
  if (master_ >= 0 && fds[0].revents != 0) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      output_.append(buf, static_cast<std::size_t>(n));
      screen_.feed(std::string(buf, static_cast<std::size_t>(n)));
    }
  }
  if (fds[1].revents != 0) {
    Event e{};
    // Takes all queued events in order, so the last one decides: a stop followed by a resume in
    // the same batch leaves stopped_ false.
    while (::read(events_, &e, sizeof e) == sizeof e) {
      if (e.kind == 'S') stopped_ = true;
      if (e.kind == 'C') stopped_ = false;
      if (e.kind == 'X') status_ = e.value;
    }
  }
  if (fds[2].revents != 0) {
    ssize_t n;
    while ((n = ::read(errors_, buf, sizeof buf)) > 0) error_.append(buf, static_cast<std::size_t>(n));
  }
}

void PtySession::drain_output() {
  constexpr int kQuietMs = 150;
  const long long end = now_ms() + kPatienceMs;
  // Each chunk restarts the quiet period, so output arriving every 100 ms keeps the loop going, up
  // to the overall limit of kPatienceMs.
  while (master_ >= 0 && now_ms() < end) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, kQuietMs) <= 0) break;
    char buf[8192];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<std::size_t>(n));
    screen_.feed(std::string(buf, static_cast<std::size_t>(n)));
  }
  pump(0);  // and what standard error still holds
}

bool PtySession::wait_for(const std::function<bool(const ScreenEmulator&)>& condition,
                          int timeout_ms) {
  const long long end = now_ms() + timeout_ms;
  // The condition is tested before the time, so one that already holds succeeds even with a
  // timeout of 0, and what the last pump brought still counts. With 120 ms and no output, the
  // pumps last about 50, 50 and 20 ms.
  while (!condition(screen_)) {
    const long long left = end - now_ms();
    if (left <= 0) return false;
    pump(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

bool PtySession::wait_for_text(const std::string& text, int timeout_ms) {
  return wait_for([&](const ScreenEmulator& s) { return s.find_row(text) != 0; }, timeout_ms);
}

bool PtySession::wait_stopped(int timeout_ms) {
  return wait_for([&](const ScreenEmulator&) { return stopped_; }, timeout_ms);
}

std::optional<int> PtySession::wait_exit(int timeout_ms) {
  wait_for([&](const ScreenEmulator&) { return status_.has_value(); }, timeout_ms);
  // What the program wrote last may still be on its way through the
  // terminal when its exit is known (the kernel hands pty output on
  // later): read until the terminal has been quiet for a while.
  if (status_) drain_output();
  return status_;
}

bool PtySession::still_running_after(int ms) {
  // Ends early if the program does; meanwhile its output is still read, so it can't block on a
  // full terminal.
  wait_for([&](const ScreenEmulator&) { return status_.has_value(); }, ms);
  return !status_.has_value();
}

const std::string& PtySession::error_output() {
  pump(0);
  return error_;
}

void feed_child(int fd, const std::string& bytes) {
  sigset_t pipe_only;
  sigset_t old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  // A SIGPIPE from write goes to the writing thread, so blocking it in this thread is enough.
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      // A write may take only part: if 65536 of 100000 bytes went in, the next one starts at
      // offset 65536.
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EPIPE: the child has gone
    }
  }
  ::close(fd);
  // The SIGPIPE of a write to a child that has gone is taken here, before
  // the mask that would deliver it comes back.
  const timespec now{0, 0};
  // If the caller had SIGPIPE blocked already, a pending one may be its own and is left. The zero
  // timeout makes the call return at once when none is pending.
  while (sigismember(&old, SIGPIPE) == 0 && ::sigtimedwait(&pipe_only, nullptr, &now) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

PipedRun run_piped(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& input, const std::function<void()>& in_child) {
  int in[2];
  int out[2];
  int err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0)
    throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child must drop its copy of in[1] as well, or its standard input would never reach end
    // of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // Runs with descriptors 0 to 2 in place but before exec_program, which then overrides any
    // signal handling, signal mask or core limit set here.
    if (in_child) in_child();
    exec_program(args, env);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  feed_child(in[1], input);
  PipedRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  const long long end = now_ms() + kPatienceMs;
  while (open > 0 && now_ms() < end) {
    if (::poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[8192];
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        (i == 0 ? run.out : run.err).append(buf, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        // End of file or an error retires this stream: poll ignores negative descriptors, and the
        // loop ends once both are closed.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // A stream still open here means time ran out, so the child is killed to let the wait below
  // finish.
  if (open > 0) ::kill(child, SIGKILL);
  for (pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  ::waitpid(child, &run.status, 0);
  return run;
}

}  // namespace e2e
