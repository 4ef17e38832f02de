// SPDX-License-Identifier: MIT
// Records made by hand for the writers' tests, and what a writer writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <span>
#include <vector>

#include "export/log_export.h"
#include "export/log_writer.h"
#include "export/selection.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"
#include "totals/totals_accumulator.h"

namespace testing_support {

// Everything a writer writes to its stream.
inline std::string written(const std::function<void(std::FILE*)>& write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  write(out);
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

// One log of these records through a writer, as an export writes it: the
// entries the selection takes, and their totals into `totals`.
inline void write_one_log(kestravo::LogWriter& writer, kestravo::LogInfo log,
                          const std::vector<kestravo::net_struct>& entries,
                          const kestravo::Selection& selection, kestravo::total_struct& totals) {
  log.entries = static_cast<int>(entries.size());
  writer.begin(selection);
  kestravo::TotalsAccumulator sums(totals);
  kestravo::export_log(
      log, [&](int index) -> const kestravo::net_struct& { return entries[index]; }, selection,
      sums, writer);
  writer.end({&log, 1}, totals);
}

// A call to node 1 of HarborNet with one item of every list.
inline kestravo::net_struct sample_entry() {
  kestravo::net_struct e{};
  e.node = 1;
  e.tofrom = 'T';
  e.sent = 45;
  e.rcvd = 212;
  kestravo::copy_text(e.date, "11/05/96");
  kestravo::copy_text(e.time, "02:10:05");
  kestravo::copy_text(e.network, "HarborNet");
  kestravo::copy_text(e.connstr, "CONNECT 14400/ARQ/V32");
  kestravo::copy_text(e.used, "Zmodem");
  e.compression = 38;
  e.totalmsg = 96;
  e.totalk = 170;
  e.localmsg = 12;
  e.localk = 14;
  e.numnodes = 2;
  e.nodes[0] = 40000;
  e.nodemsg[0] = 22;
  e.nodek[0] = 41;
  e.nodes[1] = 0;
  e.nodemsg[1] = 2;
  e.nodek[1] = 4;
  e.filesgot = 1;
  kestravo::copy_text(e.gotfile[0], "Got NEWS1105.ZIP\n");
  e.errorsgot = 2;
  kestravo::copy_text(e.errormsg[0], "-1/77/1034\n");
  kestravo::copy_text(e.errormsg[1], "Connection Failure\n");
  e.dupesgot = 1;
  e.dupeposts[0] = 2100;
  e.subsgot = 2;
  kestravo::copy_text(e.subreqs[0], "4/3000/220");
  kestravo::copy_text(e.subreqs[1], "-0/4800");
  e.connected = true;
  return e;
}

}  // namespace testing_support
