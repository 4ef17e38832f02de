// SPDX-License-Identifier: MIT
// The header line of an entry, read field by field by position from its
// '=' on. A field that the end of the file leaves unread keeps its cleared
// value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "log/entry_reader.h"
#include "log/header_numbers.h"
#include "log/net_struct.h"

namespace kestravo {

// Field widths along the header line: '=' at offset 0, then date, time,
// direction, node, two labelled amounts, a gap and the network text; and
// where the fields before the network text stand.
namespace header_layout {

constexpr std::size_t kMarkWidth = 1;
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kGapWidth = 1;
constexpr std::size_t kTimeWidth = 8;
constexpr std::size_t kNodeWidth = 6;
constexpr std::size_t kSentLabelWidth = 4;
constexpr std::size_t kRcvdLabelWidth = 5;
constexpr std::size_t kAmountWidth = 4;
constexpr std::size_t kIgnoredWidth = 22;
constexpr std::size_t kNetworkWidth = 21;
static_assert(kNetworkWidth - 1 < sizeof(net_struct::network), "the network text fits its field");

constexpr std::size_t kDateAt = kMarkWidth;
constexpr std::size_t kTimeAt = kDateAt + kDateWidth + kGapWidth;
constexpr std::size_t kToFromAt = kTimeAt + kTimeWidth + kGapWidth;
constexpr std::size_t kNodeAt = kToFromAt + 1 + kGapWidth;
constexpr std::size_t kSentLabelAt = kNodeAt + kNodeWidth;
constexpr std::size_t kSentAt = kSentLabelAt + kSentLabelWidth;
constexpr std::size_t kRcvdLabelAt = kSentAt + kAmountWidth;
constexpr std::size_t kRcvdAt = kRcvdLabelAt + kRcvdLabelWidth;
constexpr std::size_t kPlainFieldsWidth = kRcvdAt + kAmountWidth + kIgnoredWidth;

static_assert(HeaderNumberFields::kNodeAt == kNodeAt && HeaderNumberFields::kNodeWidth == kNodeWidth &&
                  HeaderNumberFields::kSentAt == kSentAt && HeaderNumberFields::kRcvdAt == kRcvdAt &&
                  HeaderNumberFields::kAmountWidth == kAmountWidth &&
                  HeaderNumberFields::kBytesRead <= kPlainFieldsWidth,
              "the numbers are read from the header's fields");

}  // namespace header_layout

// Reads the header into r, using `scratch` (platform::kScratchSize bytes) for
// the characters it does not keep. Every field of the header in r is
// stored, or cleared as blank_header_fields clears it where the line leaves
// it unread. Inline: every entry has one, and most are read where they
// stand in a few steps.
inline void read_header(EntryReader& reader, char* scratch, net_struct& r);

// The same read with a read of its own for every field, as the layout
// describes it (the header's fields of r cleared first): the way
// read_header takes where a header is not laid out plain in the stream's
// block, and what the tests hold it against.
// A reader is a handle on the stream: passed by value to the reads out of
// line here, so that a parse keeps its own in a register.
void read_header_field_by_field(EntryReader reader, char* scratch, net_struct& r);

namespace header_detail {

using namespace header_layout;

// The characters kept as they stand, of a header at h laid out plain.
inline void read_plain_texts(const char* h, net_struct& r) {
  std::memcpy(r.date, h + kDateAt, kDateWidth);
  r.date[kDateWidth] = '\0';
  std::memcpy(r.time, h + kTimeAt, kTimeWidth);
  r.time[kTimeWidth] = '\0';
  r.tofrom = static_cast<unsigned char>(h[kToFromAt]);
}

// An amount of the usual fields, read with the others: the label's last
// character 'T' marks it as not tallied, and it stands as -1 then. The mark
// is stored whatever it is.
inline void store_usual_amount(const char* h, std::size_t at, std::int32_t read, std::int16_t& amount,
                               bool& not_tallied) {
  const bool marked = h[at - 1] == 'T';
  amount = marked ? std::int16_t{-1} : static_cast<std::int16_t>(static_cast<std::uint16_t>(read));
  not_tallied = marked;
}

inline void store_usual_numbers(const char* h, const HeaderNumbers& n, net_struct& r) {
  r.node = static_cast<std::uint16_t>(n.node);
  store_usual_amount(h, kSentAt, n.sent, r.sent, r.sent_not_tallied);
  store_usual_amount(h, kRcvdAt, n.rcvd, r.rcvd, r.rcvd_not_tallied);
}

// The network text of a line that ends within its field, where it stands:
// `length` characters before the line end, the line end dropped. Copied in
// fixed sizes: the first 16 bytes (readable, as kLineSearchPadding bytes
// after the line end are) and, for a longer text, its last 4. A zero byte
// among them ends the text as a copy up to it would end it.
constexpr std::size_t kNetworkHead = 16;
constexpr std::size_t kNetworkTail = kNetworkWidth - 1 - kNetworkHead;
static_assert(kLineSearchPadding >= kNetworkHead && kNetworkTail == 4,
              "the network text is copied in these pieces");

inline void copy_network(const char* text, std::size_t length, net_struct& r) {
  std::memcpy(r.network, text, kNetworkHead);
  if (length > kNetworkHead) std::memcpy(r.network + kNetworkHead, text + kNetworkHead, kNetworkTail);
  r.network[length] = '\0';
}

// The header's fields of r from a plain header at h whose numbers are not
// as read_header_numbers<NodeFields::kFromEitherEnd> takes them, or whose
// network text does not end in its field in the block (`text` null;
// nothing of it taken yet): cleared, then read. Apart: few headers take it.
void read_unusual_rest(EntryReader reader, char* scratch, const char* h, const char* text,
                       std::size_t length, net_struct& r);

}  // namespace header_detail

inline void read_header(EntryReader& reader, char* scratch, net_struct& r) {
  using namespace header_detail;
  // Most headers hold no line end before the network text, and end their
  // line within its field: their fields are taken where they stand. Both
  // taken first, so that the stream's place is known across the stores.
  const char* plain = reader.take_plain(kPlainFieldsWidth);
  if (plain == nullptr) [[unlikely]] {
    read_header_field_by_field(reader, scratch, r);
    return;
  }
  std::size_t length = 0;
  const char* text = reader.take_field_to_line_end(kNetworkWidth, length);
  // Most headers' numbers are blanks and digits (the node's digits written
  // from either end of its field): read at once. Every field is stored
  // then.
  HeaderNumbers n;
  if (text == nullptr || !read_header_numbers<NodeFields::kFromEitherEnd>(plain, n)) [[unlikely]] {
    read_unusual_rest(reader, scratch, plain, text, length, r);
    return;
  }
  read_plain_texts(plain, r);
  store_usual_numbers(plain, n, r);
  copy_network(text, length, r);
}

}  // namespace kestravo
