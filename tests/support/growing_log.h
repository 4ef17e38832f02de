// SPDX-License-Identifier: MIT
// A log that grows under a test: entries as the host writes them, the ways
// a log grows (whole entries, a line or a byte at a time, garbage), and the
// log file of the current directory they are appended to.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr const char* kLog = "NETDAT0.LOG";

// Appends to kLog.
void append(const std::string& bytes);

// An entry to node `node` with `sent` k sent (0 to 999), its statistics of
// node_count nodes from nodes_from on, a file received and a duplicate post.
std::string entry(int node, int sent, int nodes_from = 0, int node_count = 1);

// The lines of a text, each with its line end; its bytes one by one.
std::vector<std::string> lines_of(const std::string& text);
std::vector<std::string> bytes_of(const std::string& text);

struct GrowthCase {
  const char* name;
  std::string start;                // the log as it is read
  std::vector<std::string> growth;  // appended one after another, a step after each
};

void PrintTo(const GrowthCase& c, std::ostream* os);

// Every way of growing a log the watches must take.
std::vector<GrowthCase> growth_cases();

}  // namespace testing_support
