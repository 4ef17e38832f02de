// SPDX-License-Identifier: MIT
// What the fuzz targets need: a console that draws into a screen model
// nobody looks at, a key source that has ended, no real pauses, and a
// scratch directory that is the current directory for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Binds the quiet console (once) and clears its screen.
void attach_quiet_console();

// Makes a fresh temporary directory the current directory for the rest of
// the process; it is removed at exit. Returns its path.
const std::string& enter_scratch_dir();

// Writes a file in the current directory (creating its folders).
void write_file(const std::string& name, std::string_view bytes);
void remove_file(const std::string& name);

// The input cut at each occurrence of `separator`, at most `max_parts`
// parts (the last keeps the rest).
std::vector<std::string_view> split_input(const std::uint8_t* data, std::size_t size,
                                          std::string_view separator, std::size_t max_parts);

// Stops the run so that the fuzzer reports the input: a broken promise of
// the code under test.
[[noreturn]] void broken(const char* what);

}  // namespace fuzz_support
