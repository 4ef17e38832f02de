// SPDX-License-Identifier: MIT
#include "support/growing_log.h"

#include <cstdio>
#include <fstream>

namespace testing_support {

// Makes log text, cuts it into pieces and appends it to the log file of the current directory.
// entry composes one block of lines, lines_of and bytes_of split such text without losing a byte,
// and growth_cases pairs a starting text with the pieces that follow it. append opens and closes
// the file within one call, so a reader that looks between two calls finds the earlier piece
// there, and binary mode keeps each CR LF as written.
void append(const std::string& bytes) {
  std::ofstream(kLog, std::ios::binary | std::ios::app) << bytes;
}

std::string entry(int node, int sent, int nodes_from, int node_count) {
  // The header line takes 76 characters with a node of up to six digits and a sent of up to three;
  // snprintf would cut a longer one at 99.
  char header[100];
  std::snprintf(header, sizeof header, "=11/05/96 02:10:05 T %-6dS:  %3dk R:    2k  14400 bps          HarborNet\r\n", node, sent);
  std::string e = std::string(header) +
                  "-Connected at 14400 'CONNECT 14400'\r\n-Used Zmodem, 1650 cps\r\n\r\n" +
                  "!Total: 9 msgs, 17k\r\n";
  // Node numbers run on without gaps: nodes_from 200 and node_count 5 give @200 to @204.
  for (int n = nodes_from; n < nodes_from + node_count; ++n)
    e += "! @" + std::to_string(n) + ": 2 msgs, 3k\r\n";
  e += "!Received file F" + std::to_string(node) + ".ZIP\r\n\r\n";
  // The remainder keeps subtypes within 0 to 39, so node 100 gives subtype 20.
  e += "9Duplicate post (subtype " + std::to_string(node % 40) + ")\r\n\r\n";
  return e;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    // One past the newline, so the line keeps its end; a last line without a newline runs to the
    // end of the text and is kept too.
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(from, end - from));
    from = end;
  }
  return lines;
}

std::vector<std::string> bytes_of(const std::string& text) {
  std::vector<std::string> bytes;
  // The count-and-character form makes a one-byte string even of a zero byte.
  for (char c : text) bytes.emplace_back(1, c);
  return bytes;
}


void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

std::vector<GrowthCase> growth_cases() {
  std::string many_nodes;  // past every table: nodes, subtypes, files dropped
  // Each entry's last node is the first of the next (0 to 3, then 3 to 6), so the 30 entries name
  // 91 different nodes, 0 to 90.
  for (int k = 0; k < 30; ++k) many_nodes += entry(k, k + 1, k * 3, 4);
  // Only slices are used: 50 characters, then 31 more, put the '=' after 81 characters on one
  // line.
  const std::string long_line(300, 'x');
  // Bytes of every value but Ctrl-Z (which ends the log: a case of its
  // own), lines of every length, some starting with '='.
  std::string garbage;
  for (unsigned k = 0; k < 5000; ++k) {
    // The k / 13 term shifts the sequence so that it doesn't simply repeat every 256 bytes: k = 13
    // gives 36, where the product alone gives 35.
    const auto byte = static_cast<char>((k * 7919u + k / 13) % 256);
    garbage += byte == '\x1a' ? '\x1b' : byte;
  }
  // Pieces are joined as they stand, so one without a line end is continued by the next. The
  // byte-at-a-time case stops after 120 bytes: the 76 of the header, the 37 of the connect line
  // and seven of the line after, which stays open.
  return {
      {"whole entries", entry(1, 10), {entry(2, 20), entry(3, 30) + entry(4, 40)}},
      {"an entry line by line", entry(1, 10), lines_of(entry(2, 20))},
      {"an entry a byte at a time", entry(1, 10), bytes_of(entry(2, 20).substr(0, 120))},
      {"the last entry read grows, then another comes",
       entry(1, 10) + "=11/05/96 03:00:00 T 9   S:   4k R:  2k  HarborNet\r\n",
       {"! @5: 1 msgs, 1k\r\n", "9Duplicate post (subtype 3)\r\n", entry(2, 20),
        "! @6: 1 msgs, 1k\r\n"}},
      {"a log with no entry gets some", "junk before any entry\r\n",
       {"more junk", "\r\n", entry(1, 10), entry(2, 20)}},
      {"an empty log gets some", "", lines_of(entry(1, 10) + entry(2, 20))},
      {"the tables overflow as entries come", many_nodes,
       {entry(100, 1, 200, 5), entry(101, 2, 0, 3), entry(102, 3, 300, 2)}},
      {"a line without end in pieces, an entry start at the 82nd character", entry(1, 10),
       {long_line.substr(0, 50), long_line.substr(0, 31) + "=", "rest of it\r\n", entry(2, 5)}},
      {"a block of zero bytes, then an entry", entry(1, 10),
       {std::string(4096, '\0'), "\r\n", entry(2, 20)}},
      {"a line end split between its carriage return and newline", entry(1, 10),
       {"! @7: 1 msgs, 1k\r", "\n", entry(2, 20).substr(0, 30), entry(2, 20).substr(30)}},
      {"garbage, a line longer than any entry, then an entry", entry(1, 10),
       {garbage, std::string(200000, 'y') + "\r\n", entry(2, 20)}},
      {"a Ctrl-Z ends the log, and nothing after it counts", entry(1, 10),
       {entry(2, 20) + "\x1a", entry(3, 30), entry(4, 40)}},
  };
}

}  // namespace testing_support
