// The program's entry: --help and --version, then the program on the
// terminal (or, when standard output is no terminal, as a transcript), and
// what stays visible afterwards: the final screen and a fatal error's line.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "driver/program.h"
#include "driver/setup.h"
#include "driver/startup.h"
#include "platform/cp437.h"
#include "platform/safe_text.h"
#include "platform/screen_model.h"
#include "platform/signals.h"
#include "platform/terminal_backend.h"
#include "platform/terminal_caps.h"
#include "platform/transcript.h"

namespace {

constexpr const char kUsage[] =
    "Usage: kestravo [--dir DIR] [CONFIG | C] [L=n | LOG=n] [E=n | ENTRY=n]\n"
    "       kestravo --help | --version\n"
    "\n"
    "Shows the network call log of a bulletin-board host (NETDAT0.LOG to\n"
    "NETDAT2.LOG) one entry at a time, in colour on an 80 x 25 screen, and\n"
    "sums a log into totals. Kestravo writes none of the host's files.\n"
    "\n"
    "Options (in upper or lower case, each may start with '/'):\n"
    "  CONFIG, C      setup: read the host's CONFIG.DAT and STATUS.DAT again\n"
    "                 and write KESTRAVO.DAT anew\n"
    "  L=n, LOG=n     open log n, 0 to 2 (default 0)\n"
    "  E=n, ENTRY=n   start at entry n, counted from 1 (default 1)\n"
    "  --dir DIR      run on the host in DIR, as if started there (also\n"
    "                 --dir=DIR; the host's options never see DIR)\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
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
    "Exit status: 0 after Q, 1 after a fatal error, 128 + n after signal n.\n"
    "When standard output is not a terminal, keys are read from standard input\n"
    "and the screen is written out as text each time a key is awaited.\n";

int run_on_terminal(int argc, char** argv, platform::ScreenModel& screen,
                    platform::GlyphSet glyphs) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    std::fprintf(stderr, "kestravo: TERM is not set, so the terminal type is unknown\n");
    return 1;
  }
  platform::TerminalCaps caps;
  std::string problem;
  if (!platform::load_terminal_caps(term, caps, problem)) {
    std::fprintf(stderr, "kestravo: TERM=%s: %s\n", platform::printable_line(term).c_str(),
                 problem.c_str());
    return 1;
  }
  platform::TerminalBackend backend(caps, glyphs, screen, STDIN_FILENO, STDOUT_FILENO);
  backend.enter();
  kestravo::console_attach(screen, backend, backend);
  const int status = kestravo::run_program(argc, argv);
  backend.finish();
  // The alternate screen is gone: what the program said last stays visible.
  platform::write_all(STDOUT_FILENO, platform::screen_text(screen, glyphs));
  return status;
}

int run_as_transcript(int argc, char** argv, platform::ScreenModel& screen,
                      platform::GlyphSet glyphs) {
  platform::install_signal_handlers(false);
  platform::TranscriptKeys keys(screen, glyphs, STDIN_FILENO, STDOUT_FILENO);
  platform::TranscriptDelay delay;
  kestravo::console_attach(screen, keys, delay);
  const int status = kestravo::run_program(argc, argv);
  keys.write_page();
  return status;
}

// Takes every --dir DIR and --dir=DIR out of the arguments, before the
// host's own options are read; the last one names the directory. False
// when a --dir lacks its value.
bool take_dir_options(int& argc, char** argv, const char*& dir) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0) {
      if (++i == argc) return false;
      dir = argv[i];
    } else if (std::strncmp(argv[i], "--dir=", 6) == 0) {
      dir = argv[i] + 6;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = nullptr;
  if (!take_dir_options(argc, argv, dir)) {
    std::fputs("kestravo: --dir needs a directory\n", stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("Kestravo " KESTRAVO_VERSION_TEXT);
      return 0;
    }
  }

  if (dir != nullptr && ::chdir(dir) != 0) {
    std::fprintf(stderr, "kestravo: cannot enter the directory %s: %s\n",
                 platform::printable_line(dir).c_str(), std::strerror(errno));
    return 1;
  }
  const std::string settings_problem = kestravo::settings_file_problem();
  if (!settings_problem.empty()) {
    std::fprintf(stderr, "kestravo: %s\n", platform::printable_line(settings_problem).c_str());
    return 1;
  }

  std::setlocale(LC_CTYPE, "");
  const platform::GlyphSet glyphs = platform::locale_glyph_set();
  platform::ScreenModel screen;
  const int status = ::isatty(STDOUT_FILENO) ? run_on_terminal(argc, argv, screen, glyphs)
                                             : run_as_transcript(argc, argv, screen, glyphs);
  const std::string& not_saved = kestravo::settings_not_saved();
  if (!not_saved.empty())
    std::fprintf(stderr, "kestravo: the settings were not saved, only used for this run: %s\n",
                 platform::printable_line(not_saved).c_str());
  const std::string fatal = kestravo::fatal_message();
  if (!fatal.empty()) std::fprintf(stderr, "%s\n", platform::printable_line(fatal).c_str());
  return status;
}
