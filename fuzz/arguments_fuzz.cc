// SPDX-License-Identifier: MIT
// Any command line on a working host: start-up must end (a fatal stop is an
// allowed end) with the log within 0 to 2 and the entry within the index.
//
// Input: the arguments after the program's name, separated by zero bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "driver/startup.h"
#include "fuzz_support.h"
#include "log/log_index.h"

namespace {

using fuzz_support::broken;

// The program's name is added to these, so argc is at most 33; the last argument keeps all the
// input left over.
constexpr std::size_t kMaxArguments = 32;

// Each replace swaps as many bytes as it writes, so the size stays 285 and the zero bytes left
// behind end both texts.
std::string config_dat(const std::string& logdir, const std::string& datadir) {
  std::string bytes(285, '\0');
  bytes.replace(123, logdir.size(), logdir);
  bytes.replace(204, datadir.size(), datadir);
  return bytes;
}

std::string entries(int n) {
  std::string log;
  for (int i = 0; i < n; ++i) log += "=01/02/93 12:34:56 T   1234\r\n+F.ZIP\r\n";
  return log;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_dir();
  fuzz_support::write_file("CONFIG.DAT", config_dat("logs/", "data/"));
  std::string status(104, '\0');
  status[102] = 32;
  fuzz_support::write_file("data/STATUS.DAT", status);
  // The checks after start-up compare against this folder and number, so both places must change
  // together.
  fuzz_support::write_file("KESTRAVO.DAT", "\nlogs/\n32\n");
  fuzz_support::write_file("logs/NETDAT0.LOG", entries(3));
  fuzz_support::write_file("logs/NETDAT1.LOG", "");
  fuzz_support::write_file("logs/NETDAT2.LOG", entries(60));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::attach_quiet_console();
  fuzz_support::enter_scratch_dir();
  // The length is given because a view made from the literal alone would stop at the zero byte and
  // be empty. Empty input still yields one empty argument.
  auto parts = fuzz_support::split_input(data, size, std::string_view("\0", 1), kMaxArguments);
  std::vector<std::string> args{"kestravo"};
  for (std::string_view p : parts) args.emplace_back(p);
  std::vector<char*> argv;
  // Taken only once args is complete: growing the vector moves its strings and could leave these
  // pointers dangling.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  auto run = std::make_unique<kestravo::RunState>();
  const kestravo::LogState& log = run->log;
  try {
    if (kestravo::initialize(*run, static_cast<int>(args.size()), argv.data()) != 0)
      broken("the host's log could not be opened");
    if (log.lognum < 0 || log.lognum > kestravo::kLastLog) broken("lognum out of range");
    // num_recs is the index of the last entry: 3 entries give 2 and three positions, an empty log
    // gives -1 and none.
    if (log.num_recs < -1 || log.num_recs + 1 != static_cast<int>(log.file_pos.size()))
      broken("num_recs does not match the index");
    bool empty = log.num_recs == -1;
    if (empty ? log.entrynum != -1
              : (log.entrynum < 0 || log.entrynum > log.num_recs))
      broken("entrynum outside the index");
    if (std::string(run->logdir) != "logs/" || run->netver != 32)
      broken("the settings changed");
  } catch (const kestravo::FatalError&) {
  }
  // Reached after a fatal stop too, which skips the checks above.
  kestravo::close_log(run->log);
  return 0;
}
