// The log as one JSON document, written as it is met: the envelope by hand
// (structure only), each entry and the totals as one object each, every text
// escaped by the JSON library. Nothing of the log is held beyond the entry
// being written. The document is one line: no byte of it below 0x20 but its
// closing line end. Its layout is given in docs/json-schema.md.
#pragma once

#include <cstdio>

#include "export/log_writer.h"

namespace kestravo {

// The version of the document's layout: raised whenever a member changes
// its meaning or goes.
constexpr int kJsonVersion = 1;

class JsonWriter : public LogWriter {
 public:
  explicit JsonWriter(std::FILE* out) : out_(out) {}
  void begin(const LogInfo& log) override;
  void entry(int number, const net_struct& entry) override;
  void end(const total_struct& totals) override;

 private:
  void put(const char* text);
  std::FILE* out_;
  bool first_entry_ = true;
};

}  // namespace kestravo
