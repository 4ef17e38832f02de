// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <cstring>

#include "log/log_index.h"

namespace kestravo {

namespace {

// Kestravo's own options, one row each.
constexpr OptionSpec kOptions[] = {
    {"help", 'h', Option::kHelp, false, CommandAction::kHelp},
    {"version", 'V', Option::kVersion, false, CommandAction::kVersion},
    {"dir", 0, Option::kDir, true},
    {"json", 0, Option::kJson, false},
    {"json-lines", 0, Option::kJsonLines, false},
    {"report", 0, Option::kReport, true, CommandAction::kRun, true},
    {"all-logs", 0, Option::kAllLogs, false},
    {"since", 0, Option::kSince, true},
    {"until", 0, Option::kUntil, true},
    {"node", 0, Option::kNode, true},
    {"failed", 0, Option::kFailed, false},
    {"errors", 0, Option::kErrors, false},
    {"follow", 0, Option::kFollow, false},
};

// The literals join into one string. Its wording is kept by hand, apart from kOptions, so an
// option added to or changed in the table needs its lines here changed too.
constexpr const char kUsage[] =
    "Usage: kestravo [--dir DIR] [--] [CONFIG | C] [L=n | LOG=n] [E=n | ENTRY=n]\n"
    "       kestravo --json | --json-lines | --report | --report=summary\n"
    "                [--dir DIR] [C] [L=n | --all-logs] [E=n] [--since T]\n"
    "                [--until T] [--node N] [--failed] [--errors]\n"
    "       kestravo --json-lines --follow [--dir DIR] [C] [L=n] [E=n] [--since T]\n"
    "                [--until T] [--node N] [--failed] [--errors]\n"
    "       kestravo -h | --help | -V | --version\n"
    "\n"
    "Shows the network call log of a bulletin-board host (NETDAT0.LOG to\n"
    "NETDAT2.LOG) one entry at a time, in colour on an 80 x 25 screen, and\n"
    "sums a log into totals. Kestravo writes none of the host's files.\n"
    "\n"
    "Options (the host's words in upper or lower case, each may start with '/'):\n"
    "  CONFIG, C      setup: read the host's CONFIG.DAT and STATUS.DAT again\n"
    "                 and write KESTRAVO.DAT anew\n"
    "  L=n, LOG=n     open log n, 0 to 2 (default 0)\n"
    "  E=n, ENTRY=n   start at entry n, counted from 1 (default 1)\n"
    "  --dir DIR      run on the host in DIR, as if started there (also\n"
    "                 --dir=DIR; the host's options never see DIR)\n"
    "  --json         write the log, its entries (E=n: entry n only) and their\n"
    "                 totals as one JSON document on standard output, and exit\n"
    "  --json-lines   write each entry as one JSON object on a line of its own\n"
    "  --follow       with --json-lines: then wait, and write each entry the host\n"
    "                 appends as it comes (again, with \"revision\", should it grow),\n"
    "                 across a rotation, until a signal or a closed output\n"
    "  --report, --report=summary\n"
    "                 write the calls and their totals as plain text, and exit;\n"
    "                 the summary: totals, nodes, errors and failed calls only\n"
    "  --all-logs     the exports hold NETDAT2, NETDAT1 and NETDAT0, in that order\n"
    "  --since T, --until T\n"
    "                 only entries from T on, or before T (T is YYYY-MM-DD or\n"
    "                 YYYY-MM-DDTHH:MM[:SS], local time)\n"
    "  --node N       only calls with node N (0 to 65535)\n"
    "  --failed       only calls that never connected\n"
    "  --errors       only entries with errors or duplicate posts\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end of Kestravo's options: the words after it are all\n"
    "                 the host's\n"
    "\n"
    "Keys:\n"
    "  Q        quit\n"
    "  ?        help screen\n"
    "  [  ]     previous / next entry (around the ends of the log)\n"
    "  G        go to an entry by its number\n"
    "  L        list the nodes of the entry again from the first\n"
    "  M        more nodes (when there are more)\n"
    "  R        requested sub messages (when there are any)\n"
    "  F        files received (when there are any)\n"
    "  E        errors and duplicates (when there are any)\n"
    "  S        select another log\n"
    "  T        totals for the log (on and off)\n"
    "A cursor or function key arrives as 0 and then its PC scan code, and the\n"
    "scan code is taken like a typed character: PgDn (81) acts as Q, Home (71)\n"
    "as G, Right (77) as M, Ins (82) as R, Del (83) as S, F5 (63) as ?, and\n"
    "Left (75) as K, which does nothing.\n"
    "\n"
    "Files:\n"
    "  KESTRAVO.DAT   the settings, in the current directory (made by setup)\n"
    "  CONFIG.DAT     the host's configuration, in the current directory; it\n"
    "                 names the log directory and the host's data directory\n"
    "  STATUS.DAT     the host's status, in the data directory (the network\n"
    "                 software version, at least 32)\n"
    "  NETDATn.LOG    the call logs, n = 0 to 2, in the log directory\n"
    "Each is found in any case (config.dat, logs/netdat0.log) when its exact\n"
    "name is not there, and must be a regular file (or a link to one). A log\n"
    "directory without its final '/' is tried with it too. When KESTRAVO.DAT\n"
    "can't be written (a read-only host), the settings just read are used for\n"
    "this run only, and a line on standard error says so at the end.\n"
    "\n"
    "Exit status: 0 after Q, 1 after a fatal error or when standard output\n"
    "cannot be written, 2 after a wrong option, 128 + n after signal n.\n"
    "When standard output is not a terminal, keys are read from standard input\n"
    "and the screen is written out as text each time a key is awaited.\n";

// The range stands in the text as plain digits in several places (L=n, --all-logs, NETDATn.LOG),
// so another kLastLog stops the build here until the wording is brought into step.
static_assert(kLastLog == 2, "the usage text names logs 0 to 2");

// The row for "--name" (name without its dashes and value), or nullptr.
const OptionSpec* find_long(std::span<const OptionSpec> options, const std::string& name) {
  // The whole name must match in its exact case: "json" finds its row, while "JSON" and the
  // shortened "js" find none.
  for (const OptionSpec& spec : options)
    if (name == spec.name) return &spec;
  return nullptr;
}

// The row for a word of exactly one dash and one other character, or nullptr: "-h" can match, "-",
// "--help" and "-hV" can't. The tests run from left to right, so word[2] is read only once word[1]
// is known not to end the word.
const OptionSpec* find_short(std::span<const OptionSpec> options, const char* word) {
  if (word[0] != '-' || word[1] == '\0' || word[1] == '-' || word[2] != '\0') return nullptr;
  for (const OptionSpec& spec : options)
    if (spec.short_name != 0 && spec.short_name == word[1]) return &spec;
  return nullptr;
}

// Starts from a fresh CommandLine, so options and host words gathered so far are dropped.
// host_words is then empty, without even its closing null, and host_argc() would give -1: look at
// `action` before using the host's words.
CommandLine usage_error(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

// The span points at a table that lives as long as the program, so it may be kept.
std::span<const OptionSpec> known_options() { return kOptions; }

// One pass from left to right sorts each word into `given` or host_words. "kestravo --dir=/x C
// --json L=1" leaves "/x" for kDir, "" for kJson, and the host words kestravo, C and L=1. Host
// words are argv's own pointers, not copies, so argv must outlive the result.
CommandLine parse_command_line(int argc, char** argv, std::span<const OptionSpec> options) {
  CommandLine line;
  // Slot 0 is filled even when argc is 0, so the host's words begin at index 1 in either case.
  line.host_words.push_back(argc > 0 ? argv[0] : nullptr);
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    char* word = argv[i];
    // This test comes before the one for "--", so a second "--" is passed on to the host like any
    // other word.
    if (options_ended) {
      line.host_words.push_back(word);
      continue;
    }
    if (std::strcmp(word, "--") == 0) {
      options_ended = true;
      continue;
    }
    // Both lookups leave `spec` null for a word that is not an option. A word starting with "--"
    // never matches the short form, so the order of the two lookups can't change the outcome.
    const OptionSpec* spec = find_short(options, word);
    std::optional<std::string> value;
    const std::string shown = word;
    if (spec == nullptr && std::strncmp(word, "--", 2) == 0) {
      const std::string rest = word + 2;
      const std::size_t equals = rest.find('=');
      // Only the first '=' splits the word: "--dir=a=b" gives the name "dir" and the value "a=b".
      // Without one, `equals` is npos and substr takes the whole rest.
      const std::string name = rest.substr(0, equals);
      spec = find_long(options, name);
      // Two dashes claim the word for this program, so a misspelt name is an error here, while an
      // unmatched "-x" falls through to the host's words.
      if (spec == nullptr) return usage_error("unknown option " + shown);
      if (equals != std::string::npos) {
        if (!spec->takes_value) return usage_error("option --" + name + " takes no value");
        // "--dir=" sets an empty value that still counts as given, so the next word is not taken
        // for it below.
        value = rest.substr(equals + 1);
      }
    }
    if (spec == nullptr) {
      line.host_words.push_back(word);
      continue;
    }
    // An optional value is never looked for in the next word: "--report summary" notes --report
    // with "" and leaves "summary" to the host.
    if (spec->takes_value && !value && !spec->value_optional) {
      if (i + 1 >= argc) return usage_error("option " + shown + " needs a value");
      // The next word is taken whatever it looks like: "--dir --json" sets the directory to
      // "--json", and "--dir --" does not end the options. Advancing i keeps the loop from reading
      // it again.
      value = argv[++i];
    }
    // The "" stored for an option without a value is what makes has() true for it; an empty slot
    // means not given.
    line.given[static_cast<std::size_t>(spec->option)] = value.value_or("");
    if (spec->action != CommandAction::kRun) {
      line.action = spec->action;
      // Leaves the loop only, so the closing null is still added. Later words are not checked:
      // "--help --bogus" shows the help, "--bogus --help" is an error.
      break;
    }
  }
  // host_argc() subtracts this entry from the size, so it must be added exactly once, after the
  // last word.
  line.host_words.push_back(nullptr);
  return line;
}

const char* usage_text() { return kUsage; }

}  // namespace kestravo
