// SPDX-License-Identifier: MIT
// The program's entry: descriptors 0 to 2 made safe, the command line
// (--help, --version, a wrong option, the host's directory and its settings
// file checked before the terminal is taken), then the program on the
// terminal (or, when standard output is no terminal or one that can't place
// the cursor, as a transcript), and
// what stays visible afterwards: the final screen, and the lines of settings
// not saved and of a fatal error.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/console.h"
#include "driver/command_line.h"
#include "driver/export_run.h"
#include "driver/follow_export.h"
#include "driver/program.h"
#include "driver/setup.h"
#include "driver/startup.h"
#include "files/host_file.h"
#include "system/cp437.h"
#include "system/heap.h"
#include "system/safe_text.h"
#include "terminal/screen_model.h"
#include "system/signals.h"
#include "system/standard_streams.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_caps.h"
#include "terminal/transcript.h"

namespace {

int run_as_transcript(int argc, char** argv, platform::ScreenModel& screen,
                      platform::GlyphSet glyphs, kestravo::RunNotes& notes) {
  platform::install_signal_handlers(false);
  platform::TranscriptKeys keys(screen, glyphs, STDIN_FILENO, STDOUT_FILENO);
  platform::TranscriptDelay delay(keys);
  kestravo::Console console{screen, keys, delay};
  kestravo::ConsoleBinding bound(console);
  const int status = kestravo::run_program(argc, argv, notes);
  // Comes after run_program so that the page written is the screen as the program left it.
  keys.write_page();
  return status;
}

// NO_COLOR set and not empty: the terminal gets no colours.
bool colours_refused() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

int run_on_terminal(int argc, char** argv, platform::ScreenModel& screen,
                    platform::GlyphSet glyphs, kestravo::RunNotes& notes) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    std::fprintf(stderr, "kestravo: TERM is not set, so the terminal type is unknown\n");
    return 1;
  }
  platform::TerminalCaps caps;
  std::string problem;
  bool cannot_place_cursor = false;
  if (!platform::load_terminal_caps(term, STDOUT_FILENO, caps, problem, &cannot_place_cursor)) {
    std::fprintf(stderr, "kestravo: TERM=%s: %s%s\n", platform::printable_line(term).c_str(),
                 problem.c_str(),
                 cannot_place_cursor ? ": writing screens as text pages; keys are read one at "
                                       "a time without echo"
                                     : "");
    if (!cannot_place_cursor) return 1;
    // A terminal that only prints: the screens as a transcript on it.
    platform::KeysWithoutEcho quiet(STDIN_FILENO);
    return run_as_transcript(argc, argv, screen, glyphs, notes);
  }
  if (colours_refused()) platform::drop_colours(caps);
  platform::TerminalBackend backend(caps, glyphs, screen, STDIN_FILENO, STDOUT_FILENO);
  backend.enter();
  kestravo::Console console{screen, backend, backend};
  const int status = [&] {
    kestravo::ConsoleBinding bound(console);
    return kestravo::run_program(argc, argv, notes);
  }();
  // What the program said last stays visible, once.
  backend.finish();
  return status;
}

// Fatal error 3 where there is no CONFIG.DAT at all: the program was
// started outside the host's main directory.
void say_where_the_host_was_looked_for() {
  struct stat st {};
  if (::stat(platform::find_in_any_case("CONFIG.DAT").c_str(), &st) == 0) return;
  char here[4096];
  const std::string dir = ::getcwd(here, sizeof here) != nullptr ? here : "the current directory";
  std::fprintf(stderr,
               "kestravo: looked for CONFIG.DAT in %s; run kestravo in the host's main "
               "directory (the one holding CONFIG.DAT), or name it with --dir DIR\n",
               platform::printable_line(dir).c_str());
}

// A wrong option: one line on standard error, naming it.
int usage_error(const std::string& problem) {
  std::fprintf(stderr, "kestravo: %s; kestravo --help shows the usage\n",
               platform::printable_line(problem).c_str());
  return 2;
}

// --json, --json-lines (also --follow) and --report: the logs on standard
// output, the terminal untouched.
int write_log_for_scripts(const kestravo::ExportRequest& request, int argc, char** argv,
                          platform::GlyphSet glyphs) {
  std::string fatal;
  const int status = request.follow
                         ? kestravo::run_follow_export(request, argc, argv, stdout, fatal)
                         : kestravo::run_export(request, argc, argv, stdout, glyphs, fatal);
  if (!fatal.empty()) std::fprintf(stderr, "%s\n", platform::printable_line(fatal).c_str());
  return platform::finish_standard_output(status);
}

}  // namespace

int main(int argc, char** argv) {
  platform::claim_standard_descriptors();
  platform::use_one_heap();
  platform::reserve_way_out();
  kestravo::CommandLine line = kestravo::parse_command_line(argc, argv);
  using Action = kestravo::CommandLine::Action;
  switch (line.action) {
    case Action::kHelp:
      std::fputs(kestravo::usage_text(), stdout);
      return platform::finish_standard_output(0);
    case Action::kVersion:
      std::puts("Kestravo " KESTRAVO_VERSION_TEXT);
      return platform::finish_standard_output(0);
    case Action::kUsageError:
      return usage_error(line.problem);
    case Action::kRun:
      break;
  }
  argc = line.host_argc();
  argv = line.host_argv();
  std::string problem;
  const std::optional<kestravo::ExportRequest> export_request =
      kestravo::export_request(line, problem);
  if (!problem.empty()) return usage_error(problem);
  if (export_request && line.has(kestravo::Option::kAllLogs) &&
      kestravo::read_host_options(argc, argv).log_given)
    return usage_error("--all-logs and L=n exclude each other");
  if (line.has(kestravo::Option::kDir) && ::chdir(line.value(kestravo::Option::kDir).c_str()) != 0) {
    std::fprintf(stderr, "kestravo: cannot enter the directory %s: %s\n",
                 platform::printable_line(line.value(kestravo::Option::kDir)).c_str(),
                 std::strerror(errno));
    return 1;
  }
  const std::string settings_problem = kestravo::settings_file_problem();
  if (!settings_problem.empty()) {
    std::fprintf(stderr, "kestravo: %s\n", platform::printable_line(settings_problem).c_str());
    return 1;
  }

  std::setlocale(LC_CTYPE, "");
  const platform::GlyphSet glyphs = platform::locale_glyph_set();
  if (export_request) return write_log_for_scripts(*export_request, argc, argv, glyphs);
  platform::ScreenModel screen;
  const bool on_terminal = ::isatty(STDOUT_FILENO);
  if (!on_terminal && ::isatty(STDIN_FILENO))
    std::fputs("kestravo: standard output is not a terminal: writing screens as text; "
               "keys are read from standard input\n", stderr);
  kestravo::RunNotes notes;
  const int status = on_terminal ? run_on_terminal(argc, argv, screen, glyphs, notes)
                                 : run_as_transcript(argc, argv, screen, glyphs, notes);
  if (!notes.settings_not_saved.empty())
    std::fprintf(stderr, "kestravo: the settings were not saved, only used for this run: %s\n",
                 platform::printable_line(notes.settings_not_saved).c_str());
  if (!notes.fatal_message.empty())
    std::fprintf(stderr, "%s\n", platform::printable_line(notes.fatal_message).c_str());
  if (notes.fatal_condition == 3) say_where_the_host_was_looked_for();
  return platform::finish_standard_output(status);
}
