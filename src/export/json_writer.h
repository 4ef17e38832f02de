// SPDX-License-Identifier: MIT
// The log as one JSON document, written as it is met: the log, each entry
// and the totals, laid out member by member with every value serialized by
// the JSON library (see json_stream.h). Nothing of the log is held beyond
// the entry being written. The document is one line: no byte of it below
// 0x20 but its closing line end. Its layout is given in docs/json.md and
// docs/kestravo-log.schema.json.
#pragma once

#include <cstdio>
#include <memory>

#include "export/log_writer.h"

namespace kestravo {

class JsonStream;

// The version of the document's layout: raised whenever a member changes
// its meaning or goes.
constexpr int kJsonVersion = 1;

class JsonWriter : public LogWriter {
 public:
  explicit JsonWriter(std::FILE* out);
  ~JsonWriter() override;
  void begin(const LogInfo& log) override;
  void entry(int number, const net_struct& entry) override;
  void end(const total_struct& totals) override;

 private:
  std::unique_ptr<JsonStream> json_;
};

}  // namespace kestravo
