// SPDX-License-Identifier: MIT
// What the outputs for scripts and mail are told, in the order one pass
// over the logs meets it: the selection, each log as it is opened, each
// entry selected as it is parsed, and at the end the logs with how many
// entries each gave and the totals of the entries selected.
#pragma once

#include <span>
#include <string>

#include "export/selection.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

struct LogInfo {
  int number;        // 0 to 2
  std::string file;  // NETDATn.LOG
  std::string path;  // as it was opened
  int entries;       // entries indexed
  int selected = 0;  // entries written, known at the end
};

class LogWriter {
 public:
  virtual ~LogWriter() = default;
  virtual void begin(const Selection& selection) = 0;
  virtual void begin_log(const LogInfo& log) = 0;
  // Entry `number` (counted from 1) of `log` as parsed; valid during the call.
  virtual void entry(const LogInfo& log, int number, const net_struct& entry) = 0;
  virtual void end(std::span<const LogInfo> logs, const total_struct& totals) = 0;
};

}  // namespace kestravo
