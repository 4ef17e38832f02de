// SPDX-License-Identifier: MIT
// The lines of the report's table of calls: one a call, at most 80 columns
// wide. Put together in a buffer of their own and handed on at once, as
// this is done for every call of a log.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "system/cp437.h"

namespace kestravo {

constexpr int kReportColumns = 80;

// Column widths of the table, in glyphs, for the values a call usually
// has; a wider value takes what it needs, and the connection, which fills
// the line up to 80 columns, gives way to it, so the columns right of it
// stay aligned at the end of the line.
constexpr std::size_t kNumberWidth = 3;
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kDirectionWidth = 4;
constexpr std::size_t kNodeWidth = 6;
constexpr std::size_t kNetworkWidth = 9;
constexpr std::size_t kAmountWidth = 5;
constexpr std::size_t kMessagesWidth = 4;
constexpr std::size_t kErrorsWidth = 3;

// One line of the table: the number, the cells up to the network (the
// log's bytes, cut to their widths), the connection (the log's bytes, cut
// to the room left) and the cells after it, which are short: figures or
// the heading's words, at most kMostRightCell bytes each. The log's texts
// end at their terminator where they hold one (a record's whole field).
struct TableRow {
  std::string_view number, date, time, direction, node, network;
  std::string_view connection;
  std::string_view sent, received, messages, errors;
  // Each text of the cells after the connection is followed by at least
  // kRightPadding blanks that may be read (the report's figures), so that
  // a short one is put with a move of that fixed size.
  bool right_padded = false;
};
constexpr std::size_t kMostRightCell = 24;
constexpr std::size_t kRightPadding = 8;

// A line being put together. It holds what a line of the table can take:
// the number (at most 11 digits), 80 columns of cells left of those after
// the connection, each glyph of at most 3 bytes, the four cells after it
// with their blanks, its line end, and 16 bytes past it, where a cell put
// sixteen bytes at a time may put blanks again.
class TableLine {
 public:
  static constexpr std::size_t kCapacity = 16 + 80 * 3 + 4 * (1 + kMostRightCell) + 1 + 16;

  void put(char c) { bytes_[size_++] = c; }
  void put(std::string_view text) {
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void blanks(std::size_t count) { blanks_to_fill(count); }
  // Puts `count` blanks and returns where they begin, to be written over.
  char* blanks_to_fill(std::size_t count) {
    char* const at = bytes_ + size_;
    std::memset(at, ' ', count);
    size_ += count;
    return at;
  }
  // Drops the blanks at its end, back to `from` at most.
  void trim_blanks(std::size_t from) {
    while (size_ > from && bytes_[size_ - 1] == ' ') --size_;
  }
  std::size_t size() const { return size_; }
  // Back to `size` bytes, no more than it holds.
  void resize(std::size_t size) { size_ = size; }
  std::string_view text() const { return {bytes_, size_}; }

 private:
  char bytes_[kCapacity];
  std::size_t size_ = 0;
};

// A call's row from the fields of its record, each read at a fixed size at
// once: the date, time, direction and node at least kShortFieldBytes bytes
// readable, the network kNetworkFieldBytes, the connection
// kConnectionFieldBytes; each ends at its terminator or there. The texts
// after the connection are followed by kRightPadding blanks (right_padded).
struct FieldRow {
  const char* date;
  const char* time;
  const char* direction;
  const char* node;
  const char* network;
  const char* connection;
  std::string_view sent, received, messages, errors;
};
constexpr std::size_t kShortFieldBytes = 8;
constexpr std::size_t kNetworkFieldBytes = 16;
constexpr std::size_t kConnectionFieldBytes = 32;

// Puts the cells of a FieldRow after its number's as put_table_cells puts
// those of the same row, where all its texts are printable ASCII within
// their cells; false, the line as it was, where they are not (or the
// connection has more room than it reads).
bool put_field_cells(const FieldRow& row, std::size_t number_columns, TableLine& line);

// Puts the cells of a line after its number's, which is `number_columns`
// wide: 80 glyphs in all at most, the log's texts as their glyphs when
// `glyphs` is given (else as bytes), line ends left out.
void put_table_cells(const TableRow& row, std::size_t number_columns, TableLine& line,
                     const platform::GlyphSet* glyphs);

// The whole line as bytes (the heading), into `line`; `number_width` is the
// width of the log's largest entry number.
void table_line(const TableRow& row, std::size_t number_width, std::string& line);

}  // namespace kestravo
