// SPDX-License-Identifier: MIT
#include "export/report_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kestravo {

namespace {

// A text and the width of its cell.
using Cell = std::pair<std::string_view, std::size_t>;

constexpr auto kColumns = static_cast<std::size_t>(kReportColumns);
// The columns of the cells left of the connection, each after a blank, and
// the blank before the connection.
constexpr std::size_t kLeftColumns =
    5 + kDateWidth + kDateWidth + kDirectionWidth + kNodeWidth + kNetworkWidth + 1;

// Printable ASCII is its own glyph in either set, and a byte of its own.
bool plain(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

bool all_plain(std::string_view bytes) {
  for (char c : bytes)
    if (!plain(static_cast<unsigned char>(c))) return false;
  return true;
}

// Bytes without a line end, as their glyphs when `glyphs` is given.
void put_glyphs(TableLine& line, std::string_view bytes, const platform::GlyphSet* glyphs) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (glyphs == nullptr || plain(byte))
      line.put(c);
    else if (*glyphs == platform::GlyphSet::kUtf8)
      line.put(platform::cp437_utf8(byte));
    else
      line.put(platform::cp437_ascii(byte));
  }
}

// Puts the bytes of a text without its line ends, cut or padded with blanks
// to `width` glyphs.
void put_cell(TableLine& line, std::string_view bytes, std::size_t width,
              const platform::GlyphSet* glyphs) {
  // Mostly the text is plain and goes in at once.
  const std::size_t head = std::min(bytes.size(), width);
  if (all_plain(bytes.substr(0, head))) {
    line.put(bytes.substr(0, head));
    line.blanks(width - head);
    return;
  }
  std::size_t room = width;
  while (room > 0 && !bytes.empty()) {
    // The bytes up to the next line end go in at once.
    const std::size_t run = std::min(bytes.find('\n'), bytes.size());
    const std::size_t taken = std::min(run, room);
    put_glyphs(line, bytes.substr(0, taken), glyphs);
    room -= taken;
    bytes.remove_prefix(std::min(run + 1, bytes.size()));
  }
  line.blanks(room);
}

void put_right_aligned(TableLine& line, std::string_view text, std::size_t width) {
  if (text.size() < width) line.blanks(width - text.size());
  line.put(text);
}

// How much of a connection text longer than `width` fits it: cut before a
// blank or a '/', never inside a word, so "CONNECT 14400/ARQ" keeps its
// speed; a first word wider than the cell is cut at the cell. Reads the
// text up to text[width].
std::size_t words_fitting(const char* text, std::size_t width) {
  std::size_t cut = width;
  while (cut > 0 && text[cut] != ' ' && text[cut] != '/') --cut;
  while (cut > 0 && (text[cut - 1] == ' ' || text[cut - 1] == '/')) --cut;
  return cut == 0 ? width : cut;
}

std::string_view words_within(std::string_view text, std::size_t width) {
  return text.size() <= width ? text : text.substr(0, words_fitting(text.data(), width));
}

// A text of the log up to its terminator, where it has one.
std::string_view up_to_terminator(std::string_view text) {
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

// The size of the text up to its terminator, looked at up to `most` bytes;
// kNotPlain when a byte before that is not printable ASCII.
constexpr std::size_t kNotPlain = SIZE_MAX;
std::size_t plain_size(std::string_view text, std::size_t most) {
  const std::size_t end = std::min(text.size(), most);
  for (std::size_t i = 0; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) return i;
    if (!plain(byte)) return kNotPlain;
  }
  return end;
}

void copy_bytes(char* to, const char* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
}

// The cells as put_general_cells puts them where the log's texts are all
// printable ASCII, a byte a column, into a line of blanks at once (this is
// done for every call of a log); false, with nothing put, where they are not.
bool put_plain_cells(const TableRow& r, std::size_t number_columns, TableLine& line,
                     const Cell (&left)[5], const Cell (&right)[4]) {
  std::size_t sizes[5];
  for (std::size_t i = 0; i < 5; ++i) {
    sizes[i] = plain_size(left[i].first, left[i].second);
    if (sizes[i] == kNotPlain) return false;
  }
  std::size_t right_columns = 0;
  for (const auto& [text, width] : right) right_columns += 1 + std::max(text.size(), width);
  const std::size_t used = number_columns + kLeftColumns + right_columns;
  const std::size_t room = used < kColumns ? kColumns - used : 0;
  // Looked at one past the room, where a cut before a blank looks.
  const std::size_t connection = plain_size(r.connection, room + 1);
  if (connection == kNotPlain) return false;
  const std::size_t shown =
      connection <= room ? connection : words_fitting(r.connection.data(), room);

  char* const at = line.blanks_to_fill(kLeftColumns + room + right_columns);
  std::size_t column = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    copy_bytes(at + column + 1, left[i].first.data(), sizes[i]);
    column += 1 + left[i].second;
  }
  copy_bytes(at + column + 1, r.connection.data(), shown);
  column += 1 + room;
  for (const auto& [text, width] : right) {
    column += 1 + std::max(text.size(), width);
    copy_bytes(at + column - text.size(), text.data(), text.size());
  }
  return true;
}

void put_general_cells(const TableRow& r, std::size_t number_columns, TableLine& line,
                       const platform::GlyphSet* glyphs, const Cell (&left)[5],
                       const Cell (&right)[4]) {
  std::size_t used = number_columns;
  for (const auto& [bytes, width] : left) {
    line.put(' ');
    put_cell(line, up_to_terminator(bytes), width, glyphs);
    used += 1 + width;
  }
  line.put(' ');
  ++used;
  for (const auto& [text, width] : right) used += 1 + std::max(text.size(), width);
  const std::size_t room = used < kColumns ? kColumns - used : 0;
  put_cell(line, words_within(up_to_terminator(r.connection), room), room, glyphs);
  for (const auto& [text, width] : right) {
    line.put(' ');
    put_right_aligned(line, text, width);
  }
}

}  // namespace

void put_table_cells(const TableRow& r, std::size_t number_columns, TableLine& line,
                     const platform::GlyphSet* glyphs) {
  const Cell left[] = {{r.date, kDateWidth},
                       {r.time, kDateWidth},
                       {r.direction, kDirectionWidth},
                       {r.node, kNodeWidth},
                       {r.network, kNetworkWidth}};
  const Cell right[] = {{r.sent, kAmountWidth},
                        {r.received, kAmountWidth},
                        {r.messages, kMessagesWidth},
                        {r.errors, kErrorsWidth}};
  if (!put_plain_cells(r, number_columns, line, left, right))
    put_general_cells(r, number_columns, line, glyphs, left, right);
}

void table_line(const TableRow& r, std::size_t number_width, std::string& line) {
  TableLine cells;
  put_right_aligned(cells, r.number, number_width);
  put_table_cells(r, std::max(r.number.size(), number_width), cells, nullptr);
  line.assign(cells.text());
}

}  // namespace kestravo
