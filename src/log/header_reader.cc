// SPDX-License-Identifier: MIT
#include "log/header_reader.h"

#include <cstdint>

#include "log/decimal.h"
#include "log/header_numbers.h"
#include "log/net_struct.h"
#include "system/scratch_block.h"

namespace kestravo {

namespace {

using namespace header_layout;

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

// An amount of plain fields whose label ends just before it, at offset `at`.
void plain_amount(const char* h, std::size_t at, std::int16_t& amount, bool& not_tallied) {
  if (h[at - 1] == 'T')
    mark_not_tallied(amount, not_tallied);
  else
    amount = read_decimal16_field<kAmountWidth>(h + at);
}

// The numbers of plain fields that are not all the usual ones, one field
// at a time.
void read_plain_numbers(const char* h, net_struct& r) {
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

// The last character read is dropped, whatever it is: on a line that ends
// within the field it is the newline.
void read_network(EntryReader& reader, char* scratch, net_struct& r) {
  std::size_t got = reader.read_field(scratch, kNetworkWidth);
  if (got > 0) {
    scratch[got - 1] = '\0';
    copy_text(r.network, scratch);
  }
}

}  // namespace

void read_header_field_by_field(EntryReader reader, char* scratch, net_struct& r) {
  blank_header_fields(r);
  read_fields(reader, scratch, r);
  read_network(reader, scratch, r);
}

void header_detail::read_unusual_rest(EntryReader reader, char* scratch, const char* h,
                                      const char* text, std::size_t length, net_struct& r) {
  blank_header_fields(r);
  read_plain_texts(h, r);
  if (HeaderNumbers n; read_header_numbers<NodeFields::kFromEitherEnd>(h, n))
    store_usual_numbers(h, n, r);
  else
    read_plain_numbers(h, r);
  if (text != nullptr)
    copy_network(text, length, r);
  else
    read_network(reader, scratch, r);
}

}  // namespace kestravo
