// SPDX-License-Identifier: MIT
// The command line: Kestravo's own options (long ones, with -h and -V for
// the commonest) are taken out first; every other word is the host's own
// option word (C, L=n, E=n, with or without a leading '/') and goes on to
// start-up unchanged. "--" ends Kestravo's options: all words after it are
// the host's.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestravo {

// Kestravo's own options; each has one row in the table of command_line.cc.
enum class Option {
  kHelp, kVersion, kDir, kJson, kJsonLines, kReport, kAllLogs,
  kSince, kUntil, kNode, kFailed, kErrors, kFollow, kCount
};

// What the program does after reading its command line.
enum class CommandAction { kRun, kHelp, kVersion, kUsageError };

struct OptionSpec {
  const char* name;  // without the leading "--"
  char short_name;   // the one-letter form ("-h"), or 0 for none
  Option option;
  bool takes_value;  // "--name VALUE" or "--name=VALUE"
  // kRun: noted, and the reading goes on; else the reading stops and the
  // program does this.
  CommandAction action = CommandAction::kRun;
  // With takes_value: the value may be left out, and is given only as
  // "--name=VALUE" ("--report" or "--report=summary").
  bool value_optional = false;
};

// The options the program knows.
std::span<const OptionSpec> known_options();

struct CommandLine {
  using Action = CommandAction;
  Action action = Action::kRun;
  // For kUsageError: what is wrong, as "unknown option --x".
  std::string problem;
  // The program's name, then the host's option words, then a null pointer:
  // argc and argv for start-up.
  std::vector<char*> host_words;
  // Each option given: its value ("" for one that takes none); the last
  // one given counts.
  std::array<std::optional<std::string>, static_cast<std::size_t>(Option::kCount)> given;

  bool has(Option o) const { return given[static_cast<std::size_t>(o)].has_value(); }
  const std::string& value(Option o) const { return *given[static_cast<std::size_t>(o)]; }
  int host_argc() const { return static_cast<int>(host_words.size()) - 1; }
  char** host_argv() { return host_words.data(); }
};

// Reads the command line against `options`. An option with an action of its
// own (--help, --version) ends the reading at once: the first of them, or of
// a word that is wrong, decides what the program does.
CommandLine parse_command_line(int argc, char** argv,
                               std::span<const OptionSpec> options = known_options());

// The whole text of --help.
const char* usage_text();

}  // namespace kestravo
