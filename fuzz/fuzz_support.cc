// SPDX-License-Identifier: MIT
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/console.h"
#include "system/delay.h"
#include "terminal/key_source.h"
#include "terminal/screen_model.h"

namespace fuzz_support {

namespace {

// End of input at each read, so code that waits for a key gets an answer at once and cannot block
// a run.
class EndedKeys : public platform::KeySource {
 public:
  int read_key() override { return platform::kEndOfInput; }
};

class NoDelay : public platform::Delay {
 public:
  void wait_ms(int) override {}
};

platform::ScreenModel screen;
EndedKeys keys;
NoDelay delay;
kestravo::Console console{screen, keys, delay};

// Empty until the directory is made, which is how enter_scratch_dir knows its first call.
std::string scratch_path;

void remove_scratch_dir() {
  std::error_code ignored;
  // Steps out of the directory before deleting it; errors are dropped, since an exception leaving
  // an exit handler would terminate the process.
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(scratch_path, ignored);
}

}  // namespace

void attach_quiet_console() {
  // Bound for the rest of the process.
  static const kestravo::ConsoleBinding binding(console);
  screen.clear();
}

const std::string& enter_scratch_dir() {
  if (scratch_path.empty()) {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestravo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) broken("cannot make a scratch directory");
    scratch_path = pattern;
    std::atexit(remove_scratch_dir);
  }
  // Repeated on every call, which brings back a run whose code under test changed directory.
  std::filesystem::current_path(scratch_path);
  return scratch_path;
}

void write_file(const std::string& name, std::string_view bytes) {
  std::filesystem::path p(name);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void remove_file(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

// The parts are views into `data` and live no longer than it. With "|#|" and 3 parts at most,
// "a|#|b|#|c|#|d" gives "a", "b" and "c|#|d"; empty input gives one empty part.
std::vector<std::string_view> split_input(const std::uint8_t* data, std::size_t size,
                                          std::string_view separator, std::size_t max_parts) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_parts) {
    std::size_t at = rest.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + separator.size());
  }
  parts.push_back(rest);
  return parts;
}

void broken(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace fuzz_support
