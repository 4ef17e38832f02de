// SPDX-License-Identifier: MIT
#include "export/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "export/decimal_text.h"
#include "export/export_text.h"
#include "export/report_table.h"
#include "log/call_direction.h"
#include "log/call_outcome.h"
#include "log/call_time.h"
#include "log/record_lists.h"
#include "totals/first_seen_numbers.h"

namespace kestravo {

namespace {

// Further in than its first line, where a wrapped text goes on.
constexpr int kContinuationIndent = 6;
// The nodes the summary lists, those with most messages first.
constexpr std::size_t kSummaryNodes = 20;
// The failed calls it lists; more are counted, so a summary stays short.
constexpr std::size_t kSummaryFailedCalls = 100;

// Appends the bytes of a text without its line ends, cut or padded with
// blanks to `width` glyphs: as those glyphs when `glyphs` is given.
void append_cell(std::string& line, std::string_view bytes, std::size_t width,
                 const platform::GlyphSet* glyphs = nullptr) {
  std::size_t room = width;
  while (room > 0 && !bytes.empty()) {
    // The bytes up to the next line end go in at once.
    const std::size_t run = std::min(bytes.find('\n'), bytes.size());
    const std::size_t taken = std::min(run, room);
    if (glyphs != nullptr)
      append_glyph_text(line, bytes.substr(0, taken), *glyphs);
    else
      line.append(bytes.data(), taken);
    room -= taken;
    bytes.remove_prefix(std::min(run + 1, bytes.size()));
  }
  line.append(room, ' ');
}

void append_right_aligned(std::string& line, std::string_view text, std::size_t width) {
  if (text.size() < width) line.append(width - text.size(), ' ');
  line.append(text);
}

std::string cell_bytes(std::string_view bytes, std::size_t width) {
  std::string cell;
  append_cell(cell, bytes, width);
  return cell;
}

std::string right_aligned(const std::string& text, std::size_t width) {
  std::string cell;
  append_right_aligned(cell, text, width);
  return cell;
}

// A record's field whole: the table ends its text at the terminator.
template <std::size_t N>
std::string_view whole_field(const char (&field)[N]) {
  return {field, N};
}

std::string amount_k(std::int64_t amount) { return std::to_string(amount) + "k"; }

// The direction's word as a whole field of eight bytes, ended by its
// terminator: a table cell reads it eight bytes at once.
std::string_view direction_field(unsigned char tofrom) {
  static constexpr char kTo[8] = "To";
  static constexpr char kFrom[8] = "From";
  static constexpr char kNone[8] = "";
  switch (call_direction(tofrom)) {
    case CallDirection::to: return {kTo, sizeof kTo};
    case CallDirection::from: return {kFrom, sizeof kFrom};
    case CallDirection::none: break;
  }
  return {kNone, sizeof kNone};
}

std::string_view direction_word(unsigned char tofrom) {
  const std::string_view field = direction_field(tofrom);
  return field.substr(0, field.find('\0'));
}

// "@" and the node number (appended, not added up with "+", which GCC 12
// takes for an overlapping copy at -O3).
std::string at_node(std::uint16_t node) {
  std::string text = "@";
  text += std::to_string(node);
  return text;
}

std::string node_name(std::uint16_t node) { return node == 0 ? "DEAD.NET" : at_node(node); }

std::string count_heading(const char* title, std::int64_t count) {
  return std::string(title) + " (" + std::to_string(count) + ")";
}

std::string more_not_shown(std::int64_t count) {
  return "  " + std::to_string(count) + " more not shown";
}

// The selection in words, or empty for none.
std::string selection_words(const Selection& s) {
  std::string words;
  const auto add = [&words](const std::string& part) {
    words += words.empty() ? "Selected: " : ", ";
    words += part;
  };
  if (s.entry > 0) add("entry " + std::to_string(s.entry));
  if (s.since) add("from " + iso_8601(*s.since));
  if (s.until) add("before " + iso_8601(*s.until));
  if (s.node) add("calls with " + at_node(*s.node));
  if (s.failed) add("failed calls");
  if (s.errors) add("calls with errors");
  return words;
}

// An error kind as the summary names it.
std::string kind_words(ErrorKind kind) {
  if (kind == ErrorKind::plain) return "connection";
  std::string words = kind_name(kind);
  std::replace(words.begin(), words.end(), '_', ' ');
  return words;
}

// A number right-aligned in a cell of blanks (a row's first), counted up a
// digit at a time.
class CellNumber {
 public:
  static constexpr std::size_t kMostWidth = 16;
  explicit CellNumber(std::size_t width) : width_(std::min(width, kMostWidth)) {
    std::memset(cell_, ' ', sizeof cell_);
  }
  // The cell holds n; false when n is wider than the cell.
  bool set(std::int64_t n) {
    char digits[kMostDecimalBytes];
    const std::size_t size = put_decimal(digits, n);
    if (size > width_) return false;
    std::memset(cell_, ' ', width_ - size);
    std::memcpy(cell_ + width_ - size, digits, size);
    return true;
  }
  // The cell holds the next number (of one it holds of digits only); false
  // when that is wider than the cell.
  bool count_up() {
    for (std::size_t at = width_; at-- > 0;) {
      char& c = cell_[at];
      if (c == ' ') {
        c = '1';
        return true;
      }
      if (c != '9') {
        ++c;
        return true;
      }
      c = '0';
    }
    return false;
  }
  // Puts the cell's `width` bytes at `to`, by two moves of a fixed size
  // that overlap: a cell is 3 to 16 wide.
  void put(char* to) const {
    const std::size_t w = width_;
    if (w >= 8) {
      std::memcpy(to, cell_, 8);
      std::memcpy(to + w - 8, cell_ + w - 8, 8);
    } else if (w >= 4) {
      std::memcpy(to, cell_, 4);
      std::memcpy(to + w - 4, cell_ + w - 4, 4);
    } else if (w >= 2) {
      std::memcpy(to, cell_, 2);
      std::memcpy(to + w - 2, cell_ + w - 2, 2);
    } else if (w == 1) {
      to[0] = cell_[0];
    }
  }

 private:
  std::size_t width_;
  char cell_[kMostWidth];
};

}  // namespace

// The messages and sizes of every node the calls name, by node number.
struct ReportWriter::NodeTable {
  struct Sums {
    std::int64_t messages = 0, size_k = 0;
    bool named = false;
  };
  std::vector<Sums> by_node = std::vector<Sums>(65536);
  std::vector<std::uint16_t> named;  // in order of first appearance
};

// The calls of a part as the report writes them, their numbers left out:
// the rows of the table (each after its number's cell), or what the summary
// counts; and the items of the sections after the table.
class ReportWriter::Part : public EntryPart {
 public:
  // An item of a section after the table, of the part's entry `index`, as
  // it was met: put into words only when the report keeps it, as a part
  // made while those before it are read may keep many the report has no
  // room for.
  struct Item {
    enum class Kind : unsigned char { error, duplicate, subrequest };
    int index;
    Kind kind;
    std::uint16_t node;
    std::uint16_t subtype;  // of a duplicate post
    char time[sizeof net_struct::time];
    char text[std::max(sizeof net_struct::errormsg[0], sizeof net_struct::subreqs[0]) + 1];
  };
  // A failed call the summary lists: what follows the entry's number.
  struct FailedCall {
    int index;
    std::string call;
  };
  struct NodeSums {
    std::int64_t messages = 0, size_k = 0;
  };

  Part(const Selection& selection, const Layout& layout, const Room& room)
      : EntryPart(selection), layout(layout), room_(room) {}

  const Layout layout;
  bool not_tallied_shown = false;
  // As many items as a report holds, and how many there were.
  std::vector<Item> errors, subreqs;
  std::int64_t errors_seen = 0, subreqs_seen = 0;
  // The summary's counts: errors by kind, duplicate posts, the failed calls
  // (the first that a summary lists) and the nodes' sums in the order the
  // nodes first appear.
  std::array<std::int64_t, static_cast<std::size_t>(ErrorKind::unknown_code) + 1> error_kinds{};
  std::int64_t duplicates = 0, failed = 0;
  std::vector<FailedCall> failed_calls;
  FirstSeenNumbers nodes;
  std::vector<NodeSums> node_sums;
  // The number of the first entry whose number the rows' number cells hold:
  // the part's text is then the table's lines as they are written; 0 while
  // the cells are blank.
  int numbered_from = 0;

  // Puts the numbers into the rows' cells, right-aligned, unless a number
  // is wider than the cell (a log that grew after it was counted). This is
  // done in the order of the log, a part after another: a number that
  // follows the one before it is counted up in its cell.
  void number_from(int first) override {
    numbered_from = 0;
    if (layout.form != ReportForm::full) return;
    std::string& text = text_to_number();
    std::size_t row = 0;
    CellNumber number(layout.number_width);
    int last = 0;
    for (const Selected& s : selected()) {
      const int n = first + s.index;
      if (!(last > 0 && n == last + 1 ? number.count_up() : number.set(n))) return;
      number.put(text.data() + row);
      last = n;
      row = s.end;
    }
    numbered_from = first;
  }

 private:
  void write(int index, const net_struct& e, std::string& out) override {
    if (layout.form == ReportForm::summary) {
      count(index, e);
    } else {
      append_row(e, out);
      collect_items(index, e);
    }
  }
  void clear_written() override {
    not_tallied_shown = false;
    errors.clear();
    subreqs.clear();
    errors_seen = subreqs_seen = 0;
    error_kinds = {};
    duplicates = failed = 0;
    failed_calls.clear();
    nodes = FirstSeenNumbers();
    node_sums.clear();
    numbered_from = 0;
  }
  void append_row(const net_struct& e, std::string& out);
  void collect_items(int index, const net_struct& e);
  void count(int index, const net_struct& e);

  // Whether an item goes in after those kept.
  static bool has_room(std::size_t kept, const std::atomic<std::size_t>& room) {
    return kept < room.load(std::memory_order_relaxed);
  }

  const Room& room_;
};

void ReportWriter::Part::append_row(const net_struct& e, std::string& out) {
  // The figures are written into buffers of their own, as this is done for
  // every call of a log.
  struct Figure {
    // Blanks after the figure, which the table may read (right_padded).
    char text[kMostRightCell + kRightPadding];
    std::size_t size = 0;
    Figure() { std::memset(text, ' ', sizeof text); }
    std::string_view view() const { return {text, size}; }
    // The figure as a whole field, ended by a terminator.
    std::string_view field() {
      text[size] = '\0';
      return {text, sizeof text};
    }
    Figure& put(std::string_view s) {
      s.copy(text + size, s.size());
      size += s.size();
      return *this;
    }
    Figure& put(std::int64_t n) {
      size += put_decimal(text + size, n);
      return *this;
    }
  };
  // An amount, or "n/t" where the host marked it as not tallied. (Each
  // figure is made where it stays: a copy of one just written would wait
  // for its bytes to be stored.)
  const auto put_amount = [this](Figure& f, std::int16_t k, bool not_tallied) {
    if (!not_tallied) {
      f.put(k).put("k");
      return;
    }
    not_tallied_shown = true;
    f.put("n/t");
  };
  Figure node, messages, errors_count, sent, received;
  node.put("@").put(e.node);
  messages.put(e.totalmsg);
  errors_count.put(e.errorsgot);
  put_amount(sent, e.sent, e.sent_not_tallied);
  put_amount(received, e.rcvd, e.rcvd_not_tallied);
  // The number's cell is left blank for the number.
  TableLine line;
  line.blanks(layout.number_width);
  const std::string_view direction = direction_field(e.tofrom);
  const std::string_view node_text = node.field();
  static_assert(sizeof e.date >= kShortFieldBytes && sizeof e.time >= kShortFieldBytes &&
                sizeof e.network >= kNetworkFieldBytes && sizeof e.connstr >= kConnectionFieldBytes);
  if (direction.size() < kShortFieldBytes || node_text.size() < kShortFieldBytes ||
      !put_field_cells({e.date, e.time, direction.data(), node_text.data(), e.network, e.connstr,
                        sent.view(), received.view(), messages.view(), errors_count.view()},
                       layout.number_width, line))
    put_table_cells({"", whole_field(e.date), whole_field(e.time), direction, node_text,
                     whole_field(e.network), whole_field(e.connstr), sent.view(), received.view(),
                     messages.view(), errors_count.view(), true},
                    layout.number_width, line, &layout.glyphs);
  // Blanks at the end of a line are no part of a mail.
  line.trim_blanks(layout.number_width);
  line.put('\n');
  out.append(line.text());
}

void ReportWriter::Part::collect_items(int index, const net_struct& e) {
  const auto item = [index, &e](Item::Kind kind) {
    Item met{index, kind, e.node, 0, {}, {}};
    std::memcpy(met.time, e.time, sizeof met.time);
    return met;
  };
  const auto with_text = [](Item met, std::string_view text) {
    text.copy(met.text, sizeof met.text - 1);
    met.text[std::min(text.size(), sizeof met.text - 1)] = '\0';
    return met;
  };
  for (const auto& text : listed(e.errormsg, e.errorsgot)) {
    // A code the program does not know shows nothing, as on the screen.
    if (error_kind(text) == ErrorKind::unknown_code) continue;
    ++errors_seen;
    if (has_room(errors.size(), room_.errors))
      errors.push_back(with_text(item(Item::Kind::error), field_text(text)));
  }
  for (std::uint16_t subtype : listed(e.dupeposts, e.dupesgot)) {
    ++errors_seen;
    if (!has_room(errors.size(), room_.errors)) continue;
    Item met = item(Item::Kind::duplicate);
    met.subtype = subtype;
    errors.push_back(met);
  }
  for (const auto& text : listed(e.subreqs, e.subsgot)) {
    ++subreqs_seen;
    if (has_room(subreqs.size(), room_.subreqs))
      subreqs.push_back(with_text(item(Item::Kind::subrequest), field_text(text)));
  }
}

void ReportWriter::Part::count(int index, const net_struct& e) {
  for (const auto& text : listed(e.errormsg, e.errorsgot))
    ++error_kinds[static_cast<std::size_t>(error_kind(text))];
  duplicates += listed_count(e.dupeposts, e.dupesgot);
  const int count = listed_count(e.nodes, e.numnodes);
  for (int i = 0; i < count; ++i) {
    const FirstSeenNumbers::Found found = nodes.find_or_add(e.nodes[i]);
    if (found.fresh) node_sums.emplace_back();
    node_sums[found.position].messages += e.nodemsg[i];
    node_sums[found.position].size_k += e.nodek[i];
  }
  if (!call_failed(e)) return;
  ++failed;
  if (has_room(failed_calls.size(), room_.failed_calls)) {
    // The call as the table would show it, without its amounts.
    std::string line;
    for (std::string_view part : {field_text(e.date), field_text(e.time), direction_word(e.tofrom)})
      (line += ' ') += part;
    line += ' ';
    line += at_node(e.node);
    line += ' ';
    line += field_text(e.network);
    failed_calls.push_back({index, std::move(line)});
  }
}

ReportWriter::ReportWriter(std::FILE* out, platform::GlyphSet glyphs, ReportForm form,
                           bool several_logs)
    : out_(out), layout_{form, glyphs, kNumberWidth}, several_logs_(several_logs) {
  if (form == ReportForm::summary) nodes_ = std::make_unique<NodeTable>();
  // As many errors and sub requests as the totals' lists hold.
  room_ = std::make_unique<Room>();
  room_->errors = std::extent_v<decltype(total_struct::errormsg)>;
  room_->subreqs = std::extent_v<decltype(total_struct::subreqs)>;
  room_->failed_calls = kSummaryFailedCalls;
}

ReportWriter::~ReportWriter() = default;

void ReportWriter::write_line(std::string_view text) {
  // Blanks at the end of a line are no part of a mail.
  const std::size_t end = text.find_last_not_of(' ');
  out_.put(text.data(), end == std::string_view::npos ? 0 : end + 1);
  out_.put('\n');
}

void ReportWriter::write_wrapped(int indent, std::string_view bytes) {
  std::string rest;
  for (char c : bytes)
    if (c != '\n') rest.push_back(c);
  int lead = indent;
  do {
    // A line breaks at its last blank within the width when that leaves at
    // least half a line on it, else at the width.
    const std::size_t width = static_cast<std::size_t>(kReportColumns - lead);
    std::size_t size = std::min(width, rest.size());
    std::size_t skip = 0;
    if (size < rest.size()) {
      const std::size_t blank = rest.rfind(' ', width);
      if (blank != std::string::npos && blank >= width / 2) {
        size = blank;
        skip = 1;
      }
    }
    write_line(std::string(static_cast<std::size_t>(lead), ' ') +
               glyph_text(std::string_view(rest).substr(0, size), layout_.glyphs));
    rest.erase(0, size + skip);
    lead = kContinuationIndent;
  } while (!rest.empty());
}

void ReportWriter::begin(const Selection& selection) { selection_ = selection_words(selection); }

void ReportWriter::begin_log(const LogInfo& log) {
  layout_.number_width = std::max(kNumberWidth, std::to_string(log.entries).size());
  write_wrapped(0, "Call log " + log.file + " (" + log.path + "): " + std::to_string(log.entries) +
                       (log.entries == 1 ? " call" : " calls"));
  if (!selection_.empty()) write_wrapped(0, selection_);
  if (layout_.form == ReportForm::summary) return;
  write_line("");
  std::string heading;
  table_line({"#", "Date", "Time", "Call", "", "Network", "Connection", "Sent", "Rcvd", "Msgs",
              "Err"},
             layout_.number_width, heading);
  write_line(heading);
}

std::unique_ptr<EntryPart> ReportWriter::make_part(const Selection& selection) const {
  return std::make_unique<Part>(selection, layout_, *room_);
}

void ReportWriter::write_rows(int first, const Part& part) {
  const std::string& text = part.text();
  if (part.numbered_from == first) {
    out_.put(text);
    return;
  }
  // Each number, and its row after the number's blank cell.
  const std::size_t cell = part.layout.number_width;
  std::size_t from = 0;
  char number[kMostDecimalBytes];
  for (const EntryPart::Selected& s : part.selected()) {
    const std::size_t digits = put_decimal(number, first + s.index);
    for (std::size_t pad = digits; pad < cell; ++pad) out_.put(' ');
    out_.put(number, digits);
    out_.put(text.data() + from + cell, s.end - from - cell);
    from = s.end;
  }
}

void ReportWriter::keep_items(const std::string& log_name, int first, const Part& part) {
  const auto keep = [&](std::vector<CallItem>& items, std::size_t capacity,
                        const std::vector<Part::Item>& from) {
    for (const Part::Item& item : from) {
      if (items.size() == capacity) break;
      // The call: its log, number, time and node.
      std::string call = log_name;
      std::string number = "#";
      number += std::to_string(first + item.index);
      call += cell_bytes(number, part.layout.number_width + 1);
      call += ' ';
      call += field_text(item.time);
      call += ' ';
      call += cell_bytes(at_node(item.node), kNodeWidth);
      switch (item.kind) {
        case Part::Item::Kind::error:
          items.push_back({false, std::move(call), joined(decode_error(item.text).words)});
          break;
        case Part::Item::Kind::duplicate:
          items.push_back({false, std::move(call), joined(duplicate_words(item.subtype))});
          break;
        case Part::Item::Kind::subrequest:
          items.push_back(
              {is_response(item.text), std::move(call),
               joined(decode_subrequest(item.text, RequestWording::entry).words)});
          break;
      }
    }
  };
  keep(errors_, std::extent_v<decltype(total_struct::errormsg)>, part.errors);
  keep(subreqs_, std::extent_v<decltype(total_struct::subreqs)>, part.subreqs);
  room_->errors = std::extent_v<decltype(total_struct::errormsg)> - errors_.size();
  room_->subreqs = std::extent_v<decltype(total_struct::subreqs)> - subreqs_.size();
  errors_seen_ += part.errors_seen;
  subreqs_seen_ += part.subreqs_seen;
  not_tallied_shown_ = not_tallied_shown_ || part.not_tallied_shown;
}

void ReportWriter::count_calls(const std::string& log_name, int first, const Part& part) {
  calls_ += part.selected_count();
  for (std::size_t k = 0; k < error_kinds_.size(); ++k) error_kinds_[k] += part.error_kinds[k];
  duplicates_ += part.duplicates;
  const std::vector<std::uint16_t>& nodes = part.nodes.in_order();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    NodeTable::Sums& sums = nodes_->by_node[nodes[i]];
    if (!sums.named) nodes_->named.push_back(nodes[i]);
    sums.named = true;
    sums.messages += part.node_sums[i].messages;
    sums.size_k += part.node_sums[i].size_k;
  }
  for (const Part::FailedCall& call : part.failed_calls) {
    if (failed_calls_.size() == kSummaryFailedCalls) break;
    std::string line = "  ";
    line += log_name;
    line += '#';
    line += std::to_string(first + call.index);
    line += call.call;
    failed_calls_.push_back(std::move(line));
  }
  room_->failed_calls = kSummaryFailedCalls - failed_calls_.size();
  failed_ += part.failed;
}

void ReportWriter::write_part(const LogInfo& log, int first, const EntryPart& written) {
  const Part& part = static_cast<const Part&>(written);
  const std::string log_name = several_logs_ ? log.file + " " : std::string();
  if (part.layout.form == ReportForm::summary) {
    count_calls(log_name, first, part);
    return;
  }
  write_rows(first, part);
  keep_items(log_name, first, part);
}

void ReportWriter::write_totals(std::span<const LogInfo> logs, const total_struct& t) {
  std::string files;
  for (const LogInfo& log : logs) files += (files.empty() ? "" : ", ") + log.file;
  write_line("");
  write_wrapped(0, "Totals of " + (selection_.empty() ? files : "the calls selected of " + files));
  if (layout_.form == ReportForm::summary) {
    write_line("  Calls     : " + cell_bytes(std::to_string(calls_), 12) +
               "Failed calls  : " + std::to_string(failed_));
  }
  write_line("  Sent      : " + cell_bytes(amount_k(t.sent), 12) + "Local messages: " +
             std::to_string(t.localmsg));
  write_line("  Received  : " + cell_bytes(amount_k(t.rcvd), 12) + "Local size    : " +
             amount_k(t.localk));
  write_line("  Messages  : " + std::to_string(t.totalmsg));
  write_line("  Size      : " + amount_k(t.totalk));
}

void ReportWriter::write_call_sections(const total_struct& t) {
  const int nodes = listed_count(t.nodes, t.numnodes);
  write_line("");
  write_line(count_heading("Nodes", nodes));
  write_line("  Node      Messages      Size");
  for (int i = 0; i < nodes; ++i)
    write_line("  " + cell_bytes(node_name(t.nodes[i]), 8) +
               right_aligned(std::to_string(t.nodemsg[i]), 10) +
               right_aligned(amount_k(t.nodek[i]), 10));
  if (t.nodes_dropped > 0) write_line(more_not_shown(t.nodes_dropped));

  const auto files = listed(t.gotfile, t.filesgot);
  write_line("");
  write_line(count_heading("Files received", static_cast<std::int64_t>(files.size())));
  for (const auto& text : files)
    write_wrapped(2, joined(decode_file(std::string(field_text(text)).c_str()).words));
  if (t.files_dropped > 0) write_line(more_not_shown(t.files_dropped));

  write_line("");
  write_line(count_heading("Errors", errors_seen_));
  for (const CallItem& item : errors_) write_wrapped(2, item.call + " " + item.words);
  if (errors_seen_ > static_cast<std::int64_t>(errors_.size()))
    write_line(more_not_shown(errors_seen_ - static_cast<std::int64_t>(errors_.size())));

  write_line("");
  write_line(count_heading("Sub requests", subreqs_seen_));
  for (bool responses : {false, true}) {
    write_line(responses ? "  Responses to your request(s):" : "  Requests for your sub(s):");
    for (const CallItem& item : subreqs_)
      if (item.response == responses) write_wrapped(4, item.call + " " + item.words);
  }
  if (subreqs_seen_ > static_cast<std::int64_t>(subreqs_.size()))
    write_line(more_not_shown(subreqs_seen_ - static_cast<std::int64_t>(subreqs_.size())));
}

void ReportWriter::write_summary_sections() {
  // The nodes with most messages, from every node the calls named.
  std::vector<std::uint16_t> ranked = nodes_->named;
  const auto& sums = nodes_->by_node;
  const std::size_t shown = std::min(kSummaryNodes, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown),
                    ranked.end(), [&sums](std::uint16_t a, std::uint16_t b) {
                      if (sums[a].messages != sums[b].messages)
                        return sums[a].messages > sums[b].messages;
                      return a < b;
                    });
  write_line("");
  write_line(count_heading("Nodes", static_cast<std::int64_t>(ranked.size())) +
             (ranked.size() > shown ? ", the " + std::to_string(shown) + " with most messages"
                                    : ""));
  write_line("  Node      Messages      Size");
  for (std::size_t i = 0; i < shown; ++i)
    write_line("  " + cell_bytes(node_name(ranked[i]), 8) +
               right_aligned(std::to_string(sums[ranked[i]].messages), 10) +
               right_aligned(amount_k(sums[ranked[i]].size_k), 10));
  if (ranked.size() > shown)
    write_line(more_not_shown(static_cast<std::int64_t>(ranked.size() - shown)));

  std::int64_t errors = duplicates_;
  for (std::int64_t n : error_kinds_) errors += n;
  write_line("");
  write_line(count_heading("Errors by kind", errors));
  for (std::size_t k = 0; k < error_kinds_.size(); ++k)
    if (error_kinds_[k] > 0)
      write_line("  " + cell_bytes(kind_words(static_cast<ErrorKind>(k)), 24) +
                 right_aligned(std::to_string(error_kinds_[k]), 10));
  if (duplicates_ > 0)
    write_line("  " + cell_bytes("duplicate posts", 24) +
               right_aligned(std::to_string(duplicates_), 10));

  write_line("");
  write_line(count_heading("Failed calls", failed_));
  for (const std::string& call : failed_calls_) write_wrapped(0, call);
  if (failed_ > static_cast<std::int64_t>(failed_calls_.size()))
    write_line(more_not_shown(failed_ - static_cast<std::int64_t>(failed_calls_.size())));
}

void ReportWriter::end(std::span<const LogInfo> logs, const total_struct& t) {
  if (not_tallied_shown_) write_line("(n/t: an amount the host did not tally)");
  write_totals(logs, t);
  if (layout_.form == ReportForm::full)
    write_call_sections(t);
  else
    write_summary_sections();
  out_.flush();
  std::fflush(out_.file());
}

}  // namespace kestravo
