// SPDX-License-Identifier: MIT
// A whole session of the built program in a real 80 x 25 terminal (a tmux
// pane), on a scratch copy of the demo host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/tmux_pane.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    // A plain shell records the exit status in a file: tmux may mark the pane
    // dead before it knows the status.
    e2e::copy_demo_host(host_.path());
    pane_ = std::make_unique<e2e::TmuxPane>(
        host_.path(), e2e::shell_quoted(KESTRAVO_BINARY) + "; echo $? > exit-status");
  }

  void type(const std::string& keys) { pane_->type(keys); }
  void enter() { pane_->press("Enter"); }
  std::string screen() {
    std::string text;
    for (const std::string& row : pane_->rows()) text += row + "\n";
    return text;
  }

  // Waits until the screen shows `text`; returns the screen.
  std::string wait_for(const std::string& text) {
    std::string shown;
    if (e2e::wait_until([&] { return (shown = screen()).find(text) != std::string::npos; }))
      return shown;
    ADD_FAILURE() << "never shown: " << text << "\n" << shown;
    return shown;
  }

  // The program's open descriptors of call logs.
  int open_logs() {
    // The pane runs a shell, whose one child is the program.
    const std::string shell = std::to_string(pane_->shell_pid());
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
    std::string status;
    e2e::wait_until([&] {
      status = host_.read("exit-status");
      return !status.empty() && status.back() == '\n';
    });
    return status.empty() ? status : status.substr(0, status.size() - 1);
  }

  testing_support::ScratchDir host_;
  std::unique_ptr<e2e::TmuxPane> pane_;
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
  fs::remove(fs::path(host_.path()) / "logs" / "NETDAT1.LOG");
  type("S1");
  enter();
  EXPECT_EQ(exit_status(), "1");
}

}  // namespace
