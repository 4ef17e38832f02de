// SPDX-License-Identifier: MIT
// The three header numbers read at once must be what the field-by-field
// read gives for every usual field, and must refuse every other field
// (whose read goes the general way).
#include "log/header_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "log/decimal.h"

namespace {

using kestravo::HeaderNumberFields;
using kestravo::HeaderNumbers;
using kestravo::NodeFields;

constexpr const char* kHeader =
    "=01/01/93 00:00:00 t   8806 S: 9325 R:  1033                      TideNet";

bool usual_field(const std::string& field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  return i == field.size();
}

// A node field the read takes: the usual one, or with kFromEitherEnd also
// blanks, digits and blanks again (a node written from its field's start).
bool taken_node(const std::string& field, NodeFields fields) {
  if (usual_field(field)) return true;
  if (fields != NodeFields::kFromEitherEnd) return false;
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  while (i < field.size() && field[i] == ' ') ++i;
  return i == field.size();
}

bool read_numbers(NodeFields fields, const char* h, HeaderNumbers& out) {
  return fields == NodeFields::kToTheEnd
             ? kestravo::read_header_numbers<NodeFields::kToTheEnd>(h, out)
             : kestravo::read_header_numbers<NodeFields::kFromEitherEnd>(h, out);
}

constexpr NodeFields kBothWays[] = {NodeFields::kToTheEnd, NodeFields::kFromEitherEnd};

// The header with its three fields as given, and what the general read says.
struct Expected {
  bool usual;
  HeaderNumbers numbers;
};

Expected general_read(const std::string& h, NodeFields fields) {
  const std::string node = h.substr(HeaderNumberFields::kNodeAt, HeaderNumberFields::kNodeWidth);
  const std::string sent = h.substr(HeaderNumberFields::kSentAt, HeaderNumberFields::kAmountWidth);
  const std::string rcvd = h.substr(HeaderNumberFields::kRcvdAt, HeaderNumberFields::kAmountWidth);
  return {taken_node(node, fields) && usual_field(sent) && usual_field(rcvd),
          {kestravo::read_decimal32(node.data(), node.size()),
           kestravo::read_decimal32(sent.data(), sent.size()),
           kestravo::read_decimal32(rcvd.data(), rcvd.size())}};
}

void expect_read_as_general(const std::string& h) {
  for (NodeFields fields : kBothWays) {
    const Expected want = general_read(h, fields);
    HeaderNumbers got{-7, -7, -7};
    ASSERT_EQ(read_numbers(fields, h.data(), got), want.usual)
        << '"' << h << "\" with nodes from either end: " << (fields == NodeFields::kFromEitherEnd);
    if (!want.usual) continue;
    EXPECT_EQ(got.node, want.numbers.node) << h;
    EXPECT_EQ(got.sent, want.numbers.sent) << h;
    EXPECT_EQ(got.rcvd, want.numbers.rcvd) << h;
  }
}

std::string with(std::string h, std::size_t at, const std::string& field) {
  h.replace(at, field.size(), field);
  return h;
}

TEST(HeaderNumbers, ReadsTheUsualFields) {
  const struct {
    const char* node;
    const char* sent;
    const char* rcvd;
  } cases[] = {
      {"  8806", "9325", "1033"}, {"999999", "9999", "9999"}, {"     0", "   0", "   0"},
      {"      ", "    ", "    "}, {"000001", "0001", " 010"}, {"     7", "  12", "   3"},
      {" 65536", "   5", "3276"},
  };
  for (const auto& c : cases) {
    std::string h = with(kHeader, HeaderNumberFields::kNodeAt, c.node);
    h = with(h, HeaderNumberFields::kSentAt, c.sent);
    h = with(h, HeaderNumberFields::kRcvdAt, c.rcvd);
    expect_read_as_general(h);
    for (NodeFields fields : kBothWays) {
      HeaderNumbers n{};
      EXPECT_TRUE(read_numbers(fields, h.data(), n)) << h;
    }
  }
}

// Every character of a set at every place of each field (and the bytes
// around the fields), one at a time and in random mixes.
TEST(HeaderNumbers, AgreeWithTheFieldByFieldReadOnAnyCharacters) {
  const std::string chars = std::string("0159 +-\tT/:x") + '\0' + "\x80\xff\r\n";
  const std::size_t places[] = {HeaderNumberFields::kNodeAt, HeaderNumberFields::kSentAt,
                                HeaderNumberFields::kRcvdAt};
  for (std::size_t at = 19; at < HeaderNumberFields::kBytesRead; ++at)
    for (char c : chars) expect_read_as_general(with(kHeader, at, std::string(1, c)));
  std::mt19937 random(24);
  for (int round = 0; round < 20000; ++round) {
    std::string h = kHeader;
    for (std::size_t place : places) {
      const std::size_t width = place == HeaderNumberFields::kNodeAt ? 6 : 4;
      // Mostly blanks and digits, so that usual fields come up often.
      for (std::size_t i = 0; i < width; ++i) {
        const unsigned pick = random() % 16;
        h[place + i] = pick < 6 ? ' ' : pick < 15 ? static_cast<char>('0' + random() % 10)
                                                  : chars[random() % chars.size()];
      }
    }
    expect_read_as_general(h);
  }
}

}  // namespace
