// SPDX-License-Identifier: MIT
// Any bytes as a call log: index it and parse every indexed entry. Every
// parse must end, and leave the counts within their arrays and every text
// terminated within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "system/program_exit.h"
#include "files/text_stream.h"

namespace {

using fuzz_support::broken;

template <std::size_t N>
void check_text(const char (&field)[N], const char* what) {
  if (std::memchr(field, '\0', N) == nullptr) broken(what);
}

void check_count(int count, int capacity, const char* what) {
  if (count < 0 || count > capacity) broken(what);
}

void check_record(const kestravo::net_struct& r) {
  check_text(r.date, "date unterminated");
  check_text(r.time, "time unterminated");
  check_text(r.network, "network unterminated");
  check_text(r.connstr, "connstr unterminated");
  check_text(r.used, "used unterminated");
  check_count(r.numnodes, kestravo::kMaxNodes, "numnodes out of range");
  check_count(r.filesgot, kestravo::kMaxFiles, "filesgot out of range");
  check_count(r.errorsgot, kestravo::kMaxErrors, "errorsgot out of range");
  check_count(r.dupesgot, kestravo::kMaxDupes, "dupesgot out of range");
  check_count(r.subsgot, kestravo::kMaxSubreqs, "subsgot out of range");
  for (int i = 0; i < r.filesgot; ++i) check_text(r.gotfile[i], "gotfile unterminated");
  for (int i = 0; i < r.errorsgot; ++i) check_text(r.errormsg[i], "errormsg unterminated");
  for (int i = 0; i < r.subsgot; ++i) check_text(r.subreqs[i], "subreqs unterminated");
  for (int i = 0; i < r.dupesgot; ++i)
    for (int j = 0; j < i; ++j)
      if (r.dupeposts[i] == r.dupeposts[j]) broken("dupeposts holds a subtype twice");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

namespace {
kestravo::net_struct record;  // large: kept out of the stack of each run
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestravo::LogState log;
  log.net_log_file =
      platform::TextStream::from_bytes(std::string(reinterpret_cast<const char*>(data), size));
  int found = 0;
  kestravo::get_file_positions(log, [&found] { ++found; });
  if (found != log.num_recs + 1 || found != static_cast<int>(log.file_pos.size()))
    broken("num_recs does not match the entries found");
  std::vector<std::int64_t> starts;
  for (int i = 0; i <= log.num_recs; ++i) starts.push_back(kestravo::seek_entry(log, i));
  for (int i = 1; i <= log.num_recs; ++i)
    if (starts[i] <= starts[i - 1]) broken("entry starts out of order");
  for (int i = 0; i <= log.num_recs; ++i) {
    if (starts[i] < 0 || starts[i] >= static_cast<std::int64_t>(size))
      broken("entry start outside the log");
    // Carriage returns are dropped when read, so a start may stand on one.
    std::size_t at = static_cast<std::size_t>(starts[i]);
    while (at < size && data[at] == '\r') ++at;
    if (at == size || data[at] != '=') broken("entry start is not an '='");
    kestravo::read_log_entry(log, i, record);
    check_record(record);
  }
  return 0;
}
