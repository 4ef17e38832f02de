// SPDX-License-Identifier: MIT
#include "export/report_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestravo {

namespace {

// A text of the row and the width of its cell. (The text is referred to,
// not copied: a copy of the row just put together would wait for its
// stores.)
struct Cell {
  const std::string_view* text;
  std::size_t width;
};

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

#if defined(__SSE2__)
// Sixteen bytes of 0xFF, then sixteen of 0: the sixteen from 16 - n on keep
// the first n bytes of a run.
alignas(16) constexpr unsigned char kKeptBytes[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif

// Eight bytes of a text at once, where they all lie within it.
constexpr bool kWordsAtOnce = std::endian::native == std::endian::little;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t word_at(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The high bit of each byte of `word` that is not printable ASCII: below a
// blank (a terminator, a line end, a control), 0x7F or above. Exact up to
// the first such byte; one after it may be marked wrongly.
std::uint64_t not_plain_bytes(std::uint64_t word) {
  const std::uint64_t below_blank = (word - kEveryByte * 0x20) & ~word;
  const std::uint64_t delete_flipped = word ^ (kEveryByte * 0x7F);
  const std::uint64_t delete_byte = (delete_flipped - kEveryByte) & ~delete_flipped;
  return (below_blank | delete_byte | word) & kHighBits;
}

// The runs of a text put at once (little-endian words): of the 8 or 16
// bytes at `from`, how many come before the first that is not printable
// ASCII (all, for none); and the first `kept` of them put at `to`, blanks
// over the rest.
std::size_t plain_run_8(const char* from) {
  const std::uint64_t marked = not_plain_bytes(word_at(from));
  return marked == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(marked)) / 8;
}
void put_kept_8(char* to, const char* from, std::size_t kept) {
  // Shifted twice, so that keeping none shifts by less than 64.
  const std::uint64_t mask = ~((~std::uint64_t{0} << (4 * kept)) << (4 * kept));
  const std::uint64_t word = (word_at(from) & mask) | (kEveryByte * ' ' & ~mask);
  std::memcpy(to, &word, sizeof word);
}
#if defined(__SSE2__)
std::size_t plain_run_16(const char* from) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  // Bytes from 0x80 on are negative as signed ones, so below a blank too.
  const __m128i plain_bytes = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  const auto marked = static_cast<unsigned>(~_mm_movemask_epi8(plain_bytes)) & 0xFFFFu;
  return marked == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(marked));
}
void put_kept_16(char* to, const char* from, std::size_t kept) {
  const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeptBytes + 16 - kept));
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_or_si128(_mm_and_si128(mask, bytes), _mm_andnot_si128(mask, _mm_set1_epi8(' '))));
}
#else
std::size_t plain_run_16(const char* from) {
  const std::size_t first = plain_run_8(from);
  return first < 8 ? first : 8 + plain_run_8(from + 8);
}
void put_kept_16(char* to, const char* from, std::size_t kept) {
  put_kept_8(to, from, std::min<std::size_t>(kept, 8));
  put_kept_8(to + 8, from + 8, kept > 8 ? kept - 8 : 0);
}
#endif

// Puts the text up to its terminator, up to `most` bytes of it, over the
// blanks at `to` (a run put at once may put blanks again over up to 15
// bytes after them); returns its size, or kNotPlain, with some of it put,
// when a byte before that is not printable ASCII.
constexpr std::size_t kNotPlain = SIZE_MAX;
[[gnu::always_inline]] inline std::size_t put_plain(char* to, std::string_view text,
                                                    std::size_t most) {
  const std::size_t end = std::min(text.size(), most);
  std::size_t i = 0;
  if constexpr (kWordsAtOnce) {
    // Sixteen bytes at once, then eight, where they all lie within the text.
    for (; i < end && i + 16 <= text.size(); i += 16) {
      const std::size_t taken = std::min(plain_run_16(text.data() + i), end - i);
      put_kept_16(to + i, text.data() + i, taken);
      if (taken == end - i) return end;
      if (taken < 16) return text[i + taken] == '\0' ? i + taken : kNotPlain;
    }
    for (; i < end && i + 8 <= text.size(); i += 8) {
      const std::size_t taken = std::min(plain_run_8(text.data() + i), end - i);
      put_kept_8(to + i, text.data() + i, taken);
      if (taken == end - i) return end;
      if (taken < 8) return text[i + taken] == '\0' ? i + taken : kNotPlain;
    }
  }
  for (; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) return i;
    if (!plain(byte)) return kNotPlain;
    to[i] = text[i];
  }
  return end;
}

// The cells as put_general_cells puts them where the log's texts are all
// printable ASCII, a byte a column, into a line of blanks at once (this is
// done for every call of a log); false, with the line as it was, where they
// are not.
bool put_plain_cells(const TableRow& r, std::size_t number_columns, TableLine& line,
                     const Cell (&left)[5], const Cell (&right)[4]) {
  std::size_t right_columns = 0;
  for (const Cell& cell : right) right_columns += 1 + std::max(cell.text->size(), cell.width);
  const std::size_t used = number_columns + kLeftColumns + right_columns;
  const std::size_t room = used < kColumns ? kColumns - used : 0;

  const std::size_t start = line.size();
  char* const at = line.blanks_to_fill(kLeftColumns + room + right_columns);
  // The five cells one by one, each at a column known here.
  std::size_t column = 0;
  bool all_plain = true;
  const auto put_left = [&](std::size_t at_cell) {
    const Cell& cell = left[at_cell];
    all_plain = all_plain && put_plain(at + column + 1, *cell.text, cell.width) != kNotPlain;
    column += 1 + cell.width;
  };
  put_left(0);
  put_left(1);
  put_left(2);
  put_left(3);
  put_left(4);
  if (!all_plain) {
    line.resize(start);
    return false;
  }
  // Put up to one past the room, where a cut before a blank looks; what is
  // cut off is made blanks again.
  char* const connection = at + column + 1;
  const std::size_t size = put_plain(connection, r.connection, room + 1);
  if (size == kNotPlain) {
    line.resize(start);
    return false;
  }
  if (size > room) {
    const std::size_t shown = words_fitting(r.connection.data(), room);
    std::memset(connection + shown, ' ', size - shown);
  }
  column += 1 + room;
  // Left to right, so that the blanks a padded text puts after it fall on
  // blanks or on what the next cell puts over them (the line has room for
  // those of the last one).
  for (const Cell& cell : right) {
    column += 1 + std::max(cell.text->size(), cell.width);
    const std::string_view text = *cell.text;
    char* const to = at + column - text.size();
    if (r.right_padded && text.size() <= kRightPadding)
      std::memcpy(to, text.data(), kRightPadding);
    else
      for (std::size_t i = 0; i < text.size(); ++i) to[i] = text[i];
  }
  return true;
}

void put_general_cells(const TableRow& r, std::size_t number_columns, TableLine& line,
                       const platform::GlyphSet* glyphs, const Cell (&left)[5],
                       const Cell (&right)[4]) {
  std::size_t used = number_columns;
  for (const Cell& cell : left) {
    line.put(' ');
    put_cell(line, up_to_terminator(*cell.text), cell.width, glyphs);
    used += 1 + cell.width;
  }
  line.put(' ');
  ++used;
  for (const Cell& cell : right) used += 1 + std::max(cell.text->size(), cell.width);
  const std::size_t room = used < kColumns ? kColumns - used : 0;
  put_cell(line, words_within(up_to_terminator(r.connection), room), room, glyphs);
  for (const Cell& cell : right) {
    line.put(' ');
    put_right_aligned(line, *cell.text, cell.width);
  }
}

// The count of bytes before the first that is not printable ASCII among
// the `Bytes` at text (8, 16 or 32), Bytes when there is none.
template <std::size_t Bytes>
[[gnu::always_inline]] inline std::size_t plain_run(const char* text) {
  if constexpr (Bytes == 8) {
    return plain_run_8(text);
  } else {
    for (std::size_t i = 0; i < Bytes; i += 16)
      if (const std::size_t run = plain_run_16(text + i); run < 16) return i + run;
    return Bytes;
  }
}

// Puts the first `taken` of the `Bytes` at text at `to`, blanks over the
// rest of them.
template <std::size_t Bytes>
[[gnu::always_inline]] inline void put_run(char* to, const char* text, std::size_t taken) {
  if constexpr (Bytes == 8) {
    put_kept_8(to, text, taken);
  } else {
    for (std::size_t i = 0; i < Bytes; i += 16)
      put_kept_16(to + i, text + i, taken > i ? std::min(taken - i, std::size_t{16}) : 0);
  }
}

// A field's text cut to `width` (<= Bytes) put at `to` over blanks (all
// Bytes of it written): false where a byte before its terminator within
// the width is not printable ASCII.
template <std::size_t Bytes>
[[gnu::always_inline]] inline bool put_field(char* to, const char* text, std::size_t width) {
  const std::size_t run = plain_run<Bytes>(text);
  if (run < width && text[run] != '\0') return false;
  put_run<Bytes>(to, text, std::min(run, width));
  return true;
}

}  // namespace

bool put_field_cells(const FieldRow& r, std::size_t number_columns, TableLine& line) {
  // The runs are found by words read as little-endian ones.
  if constexpr (!kWordsAtOnce) return false;
  const std::string_view* right[] = {&r.sent, &r.received, &r.messages, &r.errors};
  constexpr std::size_t right_widths[] = {kAmountWidth, kAmountWidth, kMessagesWidth, kErrorsWidth};
  std::size_t right_columns = 0;
  for (std::size_t i = 0; i < 4; ++i) right_columns += 1 + std::max(right[i]->size(), right_widths[i]);
  const std::size_t used = number_columns + kLeftColumns + right_columns;
  const std::size_t room = used < kColumns ? kColumns - used : 0;
  if (room + 1 > kConnectionFieldBytes) return false;

  // The cells are put left to right: the blanks a cell puts past its end
  // fall where the next ones put theirs (the line has room for those of
  // the last).
  const std::size_t start = line.size();
  char* const at = line.blanks_to_fill(kLeftColumns + room + right_columns);
  constexpr std::size_t time_at = 1 + kDateWidth + 1;
  constexpr std::size_t direction_at = time_at + kDateWidth + 1;
  constexpr std::size_t node_at = direction_at + kDirectionWidth + 1;
  constexpr std::size_t network_at = node_at + kNodeWidth + 1;
  constexpr std::size_t connection_at = network_at + kNetworkWidth + 1;
  static_assert(connection_at == kLeftColumns);
  // Each put whatever the others found: no branch between them.
  const bool date = put_field<kShortFieldBytes>(at + 1, r.date, kDateWidth);
  const bool time = put_field<kShortFieldBytes>(at + time_at, r.time, kDateWidth);
  const bool direction = put_field<kShortFieldBytes>(at + direction_at, r.direction, kDirectionWidth);
  const bool node = put_field<kShortFieldBytes>(at + node_at, r.node, kNodeWidth);
  const bool network = put_field<kNetworkFieldBytes>(at + network_at, r.network, kNetworkWidth);
  const bool left_plain = date && time && direction && node && network;
  // The connection up to one past the room, where a cut before a blank
  // looks; what is cut off is made blanks again.
  char* const connection = at + connection_at;
  const std::size_t run = plain_run<kConnectionFieldBytes>(r.connection);
  const std::size_t size = std::min(run, room + 1);
  if (!left_plain || (run < room + 1 && r.connection[run] != '\0')) {
    line.resize(start);
    return false;
  }
  put_run<kConnectionFieldBytes>(connection, r.connection, size);
  if (size > room) {
    const std::size_t shown = words_fitting(r.connection, room);
    std::memset(connection + shown, ' ', size - shown);
  }
  std::size_t column = connection_at + room;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view text = *right[i];
    column += 1 + std::max(text.size(), right_widths[i]);
    char* const to = at + column - text.size();
    if (text.size() <= kRightPadding)
      std::memcpy(to, text.data(), kRightPadding);
    else
      std::memcpy(to, text.data(), text.size());
  }
  return true;
}

void put_table_cells(const TableRow& r, std::size_t number_columns, TableLine& line,
                     const platform::GlyphSet* glyphs) {
  const Cell left[] = {{&r.date, kDateWidth},
                       {&r.time, kDateWidth},
                       {&r.direction, kDirectionWidth},
                       {&r.node, kNodeWidth},
                       {&r.network, kNetworkWidth}};
  const Cell right[] = {{&r.sent, kAmountWidth},
                        {&r.received, kAmountWidth},
                        {&r.messages, kMessagesWidth},
                        {&r.errors, kErrorsWidth}};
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
