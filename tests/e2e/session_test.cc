// A whole session of the built program in a real 80 x 25 terminal (a tmux
// pane), on a scratch copy of the demo host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

std::string shell_quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/kestravo-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::copy(fs::path(KESTRAVO_SOURCE_DIR) / "demo", dir_, fs::copy_options::recursive);
    socket_ = "kestravo-e2e-" + std::to_string(::getpid());
    // A plain shell records the exit status in a file: tmux may mark the pane
    // dead before it knows the status.
    const std::string program = "cd " + shell_quoted(dir_) + " && " + shell_quoted(KESTRAVO_BINARY) +
                                "; echo $? > exit-status";
    tmux("-f /dev/null new-session -d -x 80 -y 25 -s s " + shell_quoted(program) +
         " \\; set-option -t s remain-on-exit on");
  }
  void TearDown() override {
    if (socket_.empty()) return;
    tmux("kill-server");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string tmux(const std::string& args) { return run_command("tmux -L " + socket_ + " " + args + " 2>/dev/null"); }
  void type(const std::string& keys) { tmux("send-keys -t s -l " + shell_quoted(keys)); }
  void enter() { tmux("send-keys -t s Enter"); }
  std::string screen() { return tmux("capture-pane -p -t s"); }

  // How long a screen or the end may take on a busy machine (a fatal stop
  // alone pauses for 2 seconds).
  static std::chrono::steady_clock::time_point later() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(20);
  }

  // Waits until the screen shows `text`; returns the screen.
  std::string wait_for(const std::string& text) {
    std::string shown;
    for (const auto deadline = later(); std::chrono::steady_clock::now() < deadline;) {
      shown = screen();
      if (shown.find(text) != std::string::npos) return shown;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "never shown: " << text << "\n" << shown;
    return shown;
  }

  // The program's open descriptors of call logs.
  int open_logs() {
    // The pane runs a shell, whose one child is the program.
    const std::string shell = std::to_string(std::stoi(tmux("display -p -t s '#{pane_pid}'")));
    std::string pid;
    if (FILE* f = std::fopen(("/proc/" + shell + "/task/" + shell + "/children").c_str(), "r")) {
      char buf[64] = "";
      if (std::fgets(buf, sizeof buf, f)) pid = buf;
      std::fclose(f);
    }
    if (pid.empty()) return -1;
    int count = 0;
    std::error_code error;
    const fs::path fds = "/proc/" + std::to_string(std::stoi(pid)) + "/fd";
    for (const auto& fd : fs::directory_iterator(fds, error)) {
      std::error_code link_error;
      const fs::path target = fs::read_symlink(fd.path(), link_error);
      if (!link_error && target.filename().string().rfind("NETDAT", 0) == 0) ++count;
    }
    return count;
  }

  // The program's exit status once it has ended, else "".
  std::string exit_status() {
    const fs::path file = fs::path(dir_) / "exit-status";
    for (const auto deadline = later(); std::chrono::steady_clock::now() < deadline;) {
      std::string status;
      if (FILE* f = std::fopen(file.c_str(), "r")) {
        char buf[16] = "";
        if (std::fgets(buf, sizeof buf, f)) status = buf;
        std::fclose(f);
      }
      if (!status.empty() && status.back() == '\n') return status.substr(0, status.size() - 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return "";
  }

  std::string dir_;
  std::string socket_;
};

TEST_F(Session, EveryCommandOnTheDemoHost) {
  std::string s = wait_for("Analysis of NETDAT0.LOG entry number 1:");
  EXPECT_NE(s.find("(More Nodes)"), std::string::npos);
  EXPECT_NE(s.find("Command (Q,?,[,],G,L,T,R,M,F,S):"), std::string::npos);

  type("]");
  wait_for("Analysis of NETDAT0.LOG entry number 2:");
  type("[");
  wait_for("Analysis of NETDAT0.LOG entry number 1:");
  type("g3");
  enter();
  wait_for("Analysis of NETDAT0.LOG entry number 3:");
  type("G1");
  enter();
  wait_for("Analysis of NETDAT0.LOG entry number 1:");

  type("M");
  s = wait_for("@2050");
  EXPECT_EQ(s.find("@1034"), std::string::npos);
  type("L");
  wait_for("@1034");

  type("F");
  wait_for("Files Received:");
  type("x");
  wait_for("Analysis of NETDAT0.LOG entry number 1:");
  type("R");
  wait_for("Requests for your sub(s):");
  type("x");
  wait_for("Analysis of NETDAT0.LOG entry number 1:");
  type("]E");
  wait_for("Errors:");
  type("x");
  wait_for("Analysis of NETDAT0.LOG entry number 2:");

  type("?");
  s = wait_for("Q)uit");
  EXPECT_NE(s.find("Only available if displayed."), std::string::npos);
  type("x");
  wait_for("Analysis of NETDAT0.LOG entry number 2:");

  type("T");
  s = wait_for("Totals for NETDAT0.LOG");
  EXPECT_NE(s.find("(Sub Requests)  (More Nodes)"), std::string::npos);
  type("T");
  wait_for("Analysis of NETDAT0.LOG entry number 2:");

  EXPECT_EQ(open_logs(), 1);
  for (const char* log : {"1", "2", "2", "0"}) {
    type(std::string("S") + log);
    enter();
    wait_for(std::string("Analysis of NETDAT") + log + ".LOG entry number 1:");
    EXPECT_EQ(open_logs(), 1) << "after S" << log;
  }

  type("Q");
  EXPECT_EQ(exit_status(), "0");
}

TEST_F(Session, AMissingLogStopsWithStatus1) {
  wait_for("Analysis of NETDAT0.LOG entry number 1:");
  fs::remove(fs::path(dir_) / "logs" / "NETDAT1.LOG");
  type("S1");
  enter();
  EXPECT_EQ(exit_status(), "1");
}

}  // namespace
