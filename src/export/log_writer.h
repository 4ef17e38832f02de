// SPDX-License-Identifier: MIT
// What the outputs for scripts and mail are told about a log, in the order a
// single pass over it meets them: the log, each entry as it is parsed, and
// at the end the totals of all its entries.
#pragma once

#include <string>

#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

struct LogInfo {
  int number;          // 0 to 2
  std::string file;    // NETDATn.LOG
  std::string path;    // as it was opened
  int entries;         // entries indexed
};

class LogWriter {
 public:
  virtual ~LogWriter() = default;
  virtual void begin(const LogInfo& log) = 0;
  // Entry `number` (counted from 1) as parsed; only valid during the call.
  virtual void entry(int number, const net_struct& entry) = 0;
  virtual void end(const total_struct& totals) = 0;
};

}  // namespace kestravo
