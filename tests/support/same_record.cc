// SPDX-License-Identifier: MIT
#include "support/same_record.h"

#include <cstring>
#include <string>

#include "support/line_variations.h"

namespace testing_support {

namespace {

using kestravo::net_struct;

// Compares two records field by field and keeps the first difference as a message. Each check does
// nothing once a difference is noted, so the order of calls in same_record decides which field is
// named. Arrays are broken into single items that go through the same two checks, value and text,
// and result turns the final state into an assertion result.
class Comparison {
 public:
  template <class T>
  void value(const char* name, const T& a, const T& b) {
    // Needs only operator==, but a type used here must also accept the unary plus below.
    if (differs_ || a == b) return;
    // The plus promotes small types to int, so a char 'A' is reported as 65 and a true flag as 1.
    note(name, std::to_string(+a), std::to_string(+b));
  }
  // Both texts must end in a zero byte; whatever lies after it in the buffers doesn't count as a
  // difference.
  void text(const char* name, const char* a, const char* b) {
    if (differs_ || std::strcmp(a, b) == 0) return;
    note(name, testing_support::quoted(a), testing_support::quoted(b));
  }
  // The count is capped at the array's size N, so a record with too large a count is not read past
  // its end; zero or less compares nothing.
  template <class T, std::size_t N>
  void items(const char* name, const T (&a)[N], const T (&b)[N], int count) {
    // The index becomes part of the name, so a difference in the fourth item reads as "nodes[3]".
    for (int i = 0; i < count && i < static_cast<int>(N); ++i)
      value((std::string(name) + "[" + std::to_string(i) + "]").c_str(), a[i], b[i]);
  }
  // As items, for M texts of N bytes each: here the cap is M, the number of texts.
  template <std::size_t M, std::size_t N>
  void texts(const char* name, const char (&a)[M][N], const char (&b)[M][N], int count) {
    for (int i = 0; i < count && i < static_cast<int>(M); ++i)
      text((std::string(name) + "[" + std::to_string(i) + "]").c_str(), a[i], b[i]);
  }
  ::testing::AssertionResult result() const {
    // The failure carries one line, such as "sent: 12 vs 13".
    return differs_ ? ::testing::AssertionFailure() << message_ : ::testing::AssertionSuccess();
  }

 private:
  void note(const char* name, const std::string& a, const std::string& b) {
    differs_ = true;
    message_ = std::string(name) + ": " + a + " vs " + b;
  }
  bool differs_ = false;
  std::string message_;
};

}  // namespace

::testing::AssertionResult same_record(const net_struct& a, const net_struct& b) {
  Comparison c;
  c.value("node", a.node, b.node);
  c.value("tofrom", a.tofrom, b.tofrom);
  c.value("sent", a.sent, b.sent);
  c.value("rcvd", a.rcvd, b.rcvd);
  c.value("sent_not_tallied", a.sent_not_tallied, b.sent_not_tallied);
  c.value("rcvd_not_tallied", a.rcvd_not_tallied, b.rcvd_not_tallied);
  c.text("date", a.date, b.date);
  c.text("time", a.time, b.time);
  c.text("network", a.network, b.network);
  c.text("connstr", a.connstr, b.connstr);
  c.text("used", a.used, b.used);
  c.value("connected", a.connected, b.connected);
  c.value("compression", a.compression, b.compression);
  c.value("totalmsg", a.totalmsg, b.totalmsg);
  c.value("totalk", a.totalk, b.totalk);
  c.value("localmsg", a.localmsg, b.localmsg);
  c.value("localk", a.localk, b.localk);
  // Must come before the three node arrays. If the counts differ, that is noted here and the array
  // checks do nothing; if they agree, a.numnodes serves for both records.
  c.value("numnodes", a.numnodes, b.numnodes);
  c.items("nodes", a.nodes, b.nodes, a.numnodes);
  c.items("nodemsg", a.nodemsg, b.nodemsg, a.numnodes);
  c.items("nodek", a.nodek, b.nodek, a.numnodes);
  // The same order holds for the four lists from here on: count first, then its items, so stale
  // items past the count are ignored.
  c.value("filesgot", a.filesgot, b.filesgot);
  c.texts("gotfile", a.gotfile, b.gotfile, a.filesgot);
  c.value("errorsgot", a.errorsgot, b.errorsgot);
  c.texts("errormsg", a.errormsg, b.errormsg, a.errorsgot);
  c.value("dupesgot", a.dupesgot, b.dupesgot);
  c.items("dupeposts", a.dupeposts, b.dupeposts, a.dupesgot);
  c.value("subsgot", a.subsgot, b.subsgot);
  c.texts("subreqs", a.subreqs, b.subreqs, a.subsgot);
  return c.result();
}

}  // namespace testing_support
