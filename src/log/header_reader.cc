// SPDX-License-Identifier: MIT
#include "log/header_reader.h"

#include <cstdint>
#include <cstring>

#include "log/decimal.h"
#include "log/header_numbers.h"
#include "log/net_struct.h"
#include "system/scratch_block.h"

namespace kestravo {

namespace {

// Field widths along the header line: '=' at offset 0, then date, time,
// direction, node, two labelled amounts, a gap and the network text.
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

// Every field read into the scratch block fits it with its terminator.
static_assert(kIgnoredWidth + 1 <= platform::kScratchSize &&
                  kNetworkWidth + 1 <= platform::kScratchSize,
              "a header field is wider than the scratch block");

// A marked amount (the host did not tally it) stands as -1 beside its mark.
void mark_not_tallied(std::int16_t& amount, bool& not_tallied) {
  amount = -1;
  not_tallied = true;
}

// A labelled amount: the label's last character 'T' marks the amount as
// not tallied; the amount field is read either way.
void read_amount(EntryReader& reader, char* scratch, std::size_t label_width,
                 std::int16_t& amount, bool& not_tallied) {
  bool marked = reader.read_field(scratch, label_width) == label_width &&
                scratch[label_width - 1] == 'T';
  bool got = reader.read_field(scratch, kAmountWidth) > 0;
  if (marked)
    mark_not_tallied(amount, not_tallied);
  else if (got)
    amount = read_decimal16(scratch);
}

// The fields before the network text, as plain characters: each read of
// them takes its whole width.
constexpr std::size_t kDateAt = kMarkWidth;
constexpr std::size_t kTimeAt = kDateAt + kDateWidth + kGapWidth;
constexpr std::size_t kToFromAt = kTimeAt + kTimeWidth + kGapWidth;
constexpr std::size_t kNodeAt = kToFromAt + 1 + kGapWidth;
constexpr std::size_t kSentLabelAt = kNodeAt + kNodeWidth;
constexpr std::size_t kSentAt = kSentLabelAt + kSentLabelWidth;
constexpr std::size_t kRcvdLabelAt = kSentAt + kAmountWidth;
constexpr std::size_t kRcvdAt = kRcvdLabelAt + kRcvdLabelWidth;
constexpr std::size_t kPlainFieldsWidth = kRcvdAt + kAmountWidth + kIgnoredWidth;

// An amount whose label ends just before it, at offset `at`.
void plain_amount(const char* h, std::size_t at, std::int16_t& amount, bool& not_tallied) {
  if (h[at - 1] == 'T')
    mark_not_tallied(amount, not_tallied);
  else
    amount = read_decimal16_field<kAmountWidth>(h + at);
}

// The amount of the usual fields, read with the others.
void usual_amount(const char* h, std::size_t at, std::int32_t read, std::int16_t& amount,
                  bool& not_tallied) {
  if (h[at - 1] == 'T')
    mark_not_tallied(amount, not_tallied);
  else
    amount = static_cast<std::int16_t>(static_cast<std::uint16_t>(read));
}

static_assert(HeaderNumberFields::kNodeAt == kNodeAt && HeaderNumberFields::kNodeWidth == kNodeWidth &&
                  HeaderNumberFields::kSentAt == kSentAt && HeaderNumberFields::kRcvdAt == kRcvdAt &&
                  HeaderNumberFields::kAmountWidth == kAmountWidth &&
                  HeaderNumberFields::kBytesRead <= kPlainFieldsWidth,
              "the numbers are read from the header's fields");

void read_plain_fields(const char* h, net_struct& r) {
  std::memcpy(r.date, h + kDateAt, kDateWidth);
  r.date[kDateWidth] = '\0';
  std::memcpy(r.time, h + kTimeAt, kTimeWidth);
  r.time[kTimeWidth] = '\0';
  r.tofrom = static_cast<unsigned char>(h[kToFromAt]);
  // Most headers' numbers are blanks and digits: read at once.
  if (HeaderNumbers n; read_usual_header_numbers(h, n)) {
    r.node = static_cast<std::uint16_t>(n.node);
    usual_amount(h, kSentAt, n.sent, r.sent, r.sent_not_tallied);
    usual_amount(h, kRcvdAt, n.rcvd, r.rcvd, r.rcvd_not_tallied);
    return;
  }
  r.node = static_cast<std::uint16_t>(read_decimal16_field<kNodeWidth>(h + kNodeAt));
  plain_amount(h, kSentAt, r.sent, r.sent_not_tallied);
  plain_amount(h, kRcvdAt, r.rcvd, r.rcvd_not_tallied);
}

void read_fields(EntryReader& reader, char* scratch, net_struct& r) {
  reader.read_field(scratch, kMarkWidth);
  reader.read_field(r.date, kDateWidth);
  reader.read_field(scratch, kGapWidth);
  reader.read_field(r.time, kTimeWidth);
  reader.read_field(scratch, kGapWidth);
  if (reader.read_field(scratch, 1) > 0) r.tofrom = static_cast<unsigned char>(scratch[0]);
  reader.read_field(scratch, kGapWidth);
  if (reader.read_field(scratch, kNodeWidth) > 0)
    r.node = static_cast<std::uint16_t>(read_decimal16(scratch));
  read_amount(reader, scratch, kSentLabelWidth, r.sent, r.sent_not_tallied);
  read_amount(reader, scratch, kRcvdLabelWidth, r.rcvd, r.rcvd_not_tallied);
  reader.read_field(scratch, kIgnoredWidth);
}

}  // namespace

void read_header(EntryReader& reader, char* scratch, net_struct& r) {
  // Most headers hold no line end before the network text: their fields
  // are taken where they stand.
  if (const char* plain = reader.take_plain(kPlainFieldsWidth))
    read_plain_fields(plain, r);
  else
    read_fields(reader, scratch, r);
  // The last character read is dropped, whatever it is: on a line that
  // ends within the field it is the newline.
  std::size_t length = 0;
  if (const char* text = reader.take_field_to_line_end(kNetworkWidth, length)) {
    // A zero byte among them ends the text as the copy below would end it.
    std::memcpy(r.network, text, length);
    r.network[length] = '\0';
    return;
  }
  std::size_t got = reader.read_field(scratch, kNetworkWidth);
  if (got > 0) {
    scratch[got - 1] = '\0';
    copy_text(r.network, scratch);
  }
}

}  // namespace kestravo
