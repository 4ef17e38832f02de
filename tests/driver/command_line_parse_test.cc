// SPDX-License-Identifier: MIT
// Reading the command line: Kestravo's own options out, the host's words on
// to start-up in their order, "--", and the wrong words.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestravo {
namespace {

struct Parsed {
  CommandLine line;
  std::vector<std::string> host;  // the host's words after the program's name
};

// `args` is taken by value because argv needs writable characters that last for the whole call.
// The pointers are gathered only after the program's name is inserted, as inserting may move the
// strings; the closing null is not counted in argc.
Parsed parse(std::vector<std::string> args,
             std::span<const OptionSpec> options = known_options()) {
  args.insert(args.begin(), "kestravo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p{parse_command_line(static_cast<int>(args.size()), argv.data(), options), {}};
  // The host's words are read only from a line that runs, so `host` stays empty for the other
  // actions: "C --help" expects none, though C came first. They are copied into strings because
  // host_argv() starts with argv[0] itself, a pointer into `args`, which ends with this call.
  if (p.line.action == CommandAction::kRun) {
    EXPECT_EQ(p.line.host_argv()[0], argv[0]);
    EXPECT_EQ(p.line.host_argv()[p.line.host_argc()], nullptr);
    for (int i = 1; i < p.line.host_argc(); ++i) p.host.push_back(p.line.host_argv()[i]);
  }
  return p;
}

// Serves only to label a failure: the words are joined by blanks, without quoting.
std::string command_of(const std::vector<std::string>& args) {
  std::string line = "kestravo";
  for (const std::string& a : args) line += " " + a;
  return line;
}

void expect_outcome(const Parsed& p, CommandAction action, const std::vector<std::string>& host,
                    const std::string& problem) {
  EXPECT_EQ(p.line.action, action);
  EXPECT_EQ(p.host, host);
  EXPECT_EQ(p.line.problem, problem);
}

TEST(CommandLineParse, EachLineGivesItsActionAndTheHostsWords) {
  struct Case {
    std::vector<std::string> args;
    CommandAction action;
    std::vector<std::string> host;
    std::string problem;
  };
  // The first deciding word wins: "-V --help" gives the version, "--x --help" the error. Words
  // with one dash other than -h and -V go to the host, joined ones like -hV too. The first "--" is
  // dropped and all behind it is the host's, even a second "--".
  const Case cases[] = {
      {{}, CommandAction::kRun, {}, ""},
      {{"C", "/l=1", "E=3"}, CommandAction::kRun, {"C", "/l=1", "E=3"}, ""},
      {{"-c", "-x", "-", "/--help"}, CommandAction::kRun, {"-c", "-x", "-", "/--help"}, ""},
      {{"-h"}, CommandAction::kHelp, {}, ""},
      {{"C", "--help"}, CommandAction::kHelp, {}, ""},
      {{"-V", "--help"}, CommandAction::kVersion, {}, ""},
      {{"--version", "--x"}, CommandAction::kVersion, {}, ""},
      {{"-hV"}, CommandAction::kRun, {"-hV"}, ""},
      {{"--", "-h", "--x", "--"}, CommandAction::kRun, {"-h", "--x", "--"}, ""},
      {{"C", "--", "L=1"}, CommandAction::kRun, {"C", "L=1"}, ""},
      {{"--x"}, CommandAction::kUsageError, {}, "unknown option --x"},
      {{"--HELP"}, CommandAction::kUsageError, {}, "unknown option --HELP"},
      {{"--log=1"}, CommandAction::kUsageError, {}, "unknown option --log=1"},
      {{"---"}, CommandAction::kUsageError, {}, "unknown option ---"},
      {{"--x", "--help"}, CommandAction::kUsageError, {}, "unknown option --x"},
      {{"--help=no"}, CommandAction::kUsageError, {}, "option --help takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_of(c.args));
    const Parsed p = parse(c.args);
    expect_outcome(p, c.action, c.host, c.problem);
  }
}

TEST(CommandLineParse, AnOptionWithAValueTakesItInEitherFormAndLeavesTheHostsWords) {
  struct Case {
    std::vector<std::string> args;
    CommandAction action;
    bool given;
    std::string value;
    std::vector<std::string> host;
    std::string problem;
  };
  // The word after --dir is its value whatever it looks like, so "--dir --help" runs. In the other
  // form the value begins after the first equals sign and may hold more of them or be empty. The
  // last --dir wins, and one behind "--" is a host's word, so the option counts as not given.
  const Case cases[] = {
      {{"--dir", "/bbs/", "C"}, CommandAction::kRun, true, "/bbs/", {"C"}, ""},
      {{"--dir", "/bbs/logs", "E=2"}, CommandAction::kRun, true, "/bbs/logs", {"E=2"}, ""},
      {{"--dir=LOG=1/E=3", "L=2"}, CommandAction::kRun, true, "LOG=1/E=3", {"L=2"}, ""},
      {{"L=1", "--dir=/bbs/"}, CommandAction::kRun, true, "/bbs/", {"L=1"}, ""},
      {{"--dir="}, CommandAction::kRun, true, "", {}, ""},
      {{"--dir", "--help"}, CommandAction::kRun, true, "--help", {}, ""},
      {{"--dir=a", "--dir=b"}, CommandAction::kRun, true, "b", {}, ""},
      {{"--dir"}, CommandAction::kUsageError, false, "", {}, "option --dir needs a value"},
      {{"--", "--dir", "x"}, CommandAction::kRun, false, "", {"--dir", "x"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_of(c.args));
    const Parsed p = parse(c.args);
    expect_outcome(p, c.action, c.host, c.problem);
    EXPECT_EQ(p.line.has(Option::kDir), c.given);
    // The value is asked for only where the option was given; the rows without it leave `value`
    // empty as a filler.
    if (c.given) {
      EXPECT_EQ(p.line.value(Option::kDir), c.value);
    }
  }
}

// The loop goes over known_options() itself, so an option added there without a mention in
// usage_text() fails here with its name.
TEST(CommandLineParse, TheUsageNamesEveryOption) {
  const std::string usage = usage_text();
  for (const OptionSpec& spec : known_options())
    EXPECT_NE(usage.find(std::string("--") + spec.name), std::string::npos) << spec.name;
}

}  // namespace
}  // namespace kestravo
