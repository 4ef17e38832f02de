// SPDX-License-Identifier: MIT
// The record of one parsed call-log entry, and the current entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestravo {

constexpr int kMaxNodes = 20;
constexpr int kMaxFiles = 25;
constexpr int kMaxErrors = 50;
constexpr int kMaxDupes = 5;
constexpr int kMaxSubreqs = 20;

// A text field of N bytes holds at most N - 1 characters and its terminator.
// Only the first count entries of each array are meaningful.
struct net_struct {
  std::uint16_t node;         // the other node of the call
  unsigned char tofrom;       // direction character as in the header; 0 after clearing
  std::int16_t sent;          // k sent; -1 when the header marks it with 'T'
  std::int16_t rcvd;          // k received; -1 likewise
  bool sent_not_tallied;      // the 'T' mark, told apart from a logged -1
  bool rcvd_not_tallied;
  char date[9];
  char time[9];
  char network[21];           // end of the header line, without its newline
  char connstr[51];           // from the "Connected" line
  char used[21];              // protocol, from the "Used" line
  // The figures of the statistics lines keep 32 bits: busy hubs pass 32767.
  std::int32_t compression;
  std::int32_t totalmsg;
  std::int32_t totalk;
  std::int32_t nodemsg[kMaxNodes];
  std::int32_t nodek[kMaxNodes];
  std::uint16_t nodes[kMaxNodes];  // 0 is the dead-net line
  std::int16_t numnodes;
  std::int32_t localmsg;
  std::int32_t localk;
  char gotfile[kMaxFiles][21];     // files-received texts, newline kept
  std::int16_t filesgot;
  char errormsg[kMaxErrors][81];   // plain or coded ("-1/" ... "-8/") error texts
  std::int16_t errorsgot;
  std::uint16_t dupeposts[kMaxDupes];  // distinct duplicate-post subtypes
  std::int16_t dupesgot;
  char subreqs[kMaxSubreqs][81];   // coded sub-request texts ("0/" ... "4/", "-0/" ... "-2/")
  std::int16_t subsgot;
  bool connected;  // a connection line said "Connected" (connstr may still be empty)
};

// Clears the fields of the record the header line stores into: its numbers,
// marks and texts.
inline void blank_header_fields(net_struct& r) {
  r.node = 0;
  r.tofrom = 0;
  r.sent = r.rcvd = 0;
  r.sent_not_tallied = r.rcvd_not_tallied = false;
  r.date[0] = r.time[0] = r.network[0] = '\0';
}

// Clears the counts, figures and single texts the lines after the header
// store into; the arrays keep their contents, which the zeroed counts make
// meaningless.
inline void blank_section_fields(net_struct& r) {
  r.compression = r.totalmsg = r.totalk = 0;
  r.localmsg = r.localk = 0;
  r.numnodes = r.filesgot = r.errorsgot = r.dupesgot = r.subsgot = 0;
  r.connected = false;
  r.connstr[0] = r.used[0] = '\0';
}

// Clears the counts, numbers and single texts of the record. Inline, as the
// two above: every parse clears them (the header's read the header's).
inline void blank_log_rec(net_struct& r) {
  blank_header_fields(r);
  blank_section_fields(r);
}

// Copies the first n characters of src (n <= its length) into a field of
// `capacity` bytes, cut to capacity - 1. Inline, as the next: every entry
// copies several texts.
inline void copy_text_prefix(char* dst, std::size_t capacity, const char* src, std::size_t n) {
  if (capacity == 0) return;
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Copies src into a text field of `capacity` bytes, cut to capacity - 1. No
// more of src is looked at than the field can hold.
inline void copy_text(char* dst, std::size_t capacity, const char* src) {
  copy_text_prefix(dst, capacity, src, capacity == 0 ? 0 : strnlen(src, capacity - 1));
}
template <std::size_t N>
void copy_text(char (&dst)[N], const char* src) {
  copy_text(dst, N, src);
}

}  // namespace kestravo
