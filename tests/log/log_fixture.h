// SPDX-License-Identifier: MIT
// Small call logs held in memory, parsed through the real index, and a
// readable dump of the meaningful fields of the current entry.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "files/text_stream.h"

namespace log_fixture {

// A header line laid out by position: '=' at 0, date at 1, time at 10, the
// direction at 19, the node at 21, the sent label at 27 (its last character
// at 30), the amount sent at 31, the received label at 35 (last character at
// 39), the amount received at 40, 22 ignored characters at 44 and the
// network text from 66.
struct Header {
  std::string date = "01/02/93";
  std::string time = "12:34:56";
  std::string dir = "T";
  std::string node = "  1234";
  std::string sent_label = " S: ";
  std::string sent = " 123";
  std::string rcvd_label = "  R: ";
  std::string rcvd = "  45";
  std::string gap = " Cps: 1600  Spd: 14400";
  std::string network = "TideNet\n";

  std::string text() const {
    return "=" + date + " " + time + " " + dir + " " + node + sent_label + sent + rcvd_label +
           rcvd + gap + network;
  }
};

// Every meaningful field of the record, one group a line; texts in [].
inline std::string describe(const kestravo::net_struct& r) {
  std::ostringstream s;
  s << "header " << r.node << ' ' << int{r.tofrom} << ' ' << r.sent << ' ' << r.rcvd << " ["
    << r.date << "] [" << r.time << "] [" << r.network << "]\n";
  s << "connection [" << r.connstr << "] [" << r.used << "]\n";
  s << "statistics " << r.compression << ' ' << r.totalmsg << '/' << r.totalk << ' ' << r.localmsg
    << '/' << r.localk << '\n';
  s << "nodes";
  for (int i = 0; i < r.numnodes; ++i) s << ' ' << r.nodes[i] << ':' << r.nodemsg[i] << '/' << r.nodek[i];
  s << "\nfiles";
  for (int i = 0; i < r.filesgot; ++i) s << " [" << r.gotfile[i] << ']';
  s << "\nerrors";
  for (int i = 0; i < r.errorsgot; ++i) s << " [" << r.errormsg[i] << ']';
  s << "\ndupes";
  for (int i = 0; i < r.dupesgot; ++i) s << ' ' << r.dupeposts[i];
  s << "\nsubs";
  for (int i = 0; i < r.subsgot; ++i) s << " [" << r.subreqs[i] << ']';
  s << '\n';
  return s.str();
}

// Each test has its own log and a record filled with garbage before the
// first parse; no console is bound, as parsing needs none.
class LogTest : public ::testing::Test {
 protected:
  LogTest() { std::memset(&record, 0xA5, sizeof record); }

  // Opens these bytes as the log and indexes it, counting the entries found.
  void open_log_bytes(std::string bytes) {
    kestravo::close_log(log);
    log.net_log_file = platform::TextStream::from_bytes(std::move(bytes));
    found = 0;
    kestravo::get_file_positions(log, [this] { ++found; });
  }

  // The log's bytes as the open log, and entry `recnum` parsed.
  const kestravo::net_struct& parse_log(std::string bytes, int recnum = 0) {
    open_log_bytes(std::move(bytes));
    EXPECT_LE(recnum, log.num_recs) << "the fixture has no entry " << recnum;
    if (recnum <= log.num_recs) kestravo::read_log_entry(log, recnum, record);
    return record;
  }

  // An entry of the usual header followed by these lines, parsed.
  const kestravo::net_struct& parse_lines(const std::string& lines) {
    return parse_log(Header{}.text() + lines);
  }

  kestravo::LogState log;
  kestravo::net_struct record;
  int found = 0;  // calls of the indexing's progress callback
};

}  // namespace log_fixture
