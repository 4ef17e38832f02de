// SPDX-License-Identifier: MIT
#include "export/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "export/export_text.h"
#include "log/call_direction.h"
#include "log/call_outcome.h"
#include "log/call_time.h"
#include "log/record_lists.h"

namespace kestravo {

namespace {

// Further in than its first line, where a wrapped text goes on.
constexpr int kContinuationIndent = 6;
// The nodes the summary lists, those with most messages first.
constexpr std::size_t kSummaryNodes = 20;
// The failed calls it lists; more are counted, so a summary stays short.
constexpr std::size_t kSummaryFailedCalls = 100;

// Appends the bytes of a text without its line ends, cut or padded with
// blanks to `width` glyphs.
void append_cell(std::string& line, std::string_view bytes, std::size_t width) {
  std::size_t room = width;
  while (room > 0 && !bytes.empty()) {
    // The bytes up to the next line end go in at once.
    const std::size_t run = std::min(bytes.find('\n'), bytes.size());
    const std::size_t taken = std::min(run, room);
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

// The part of a connection text that fits `width`: cut before a blank or a
// '/', never inside a word, so "CONNECT 14400/ARQ" keeps its speed; a first
// word wider than the cell is cut at the cell.
std::string_view words_within(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text;
  std::size_t cut = width;
  while (cut > 0 && text[cut] != ' ' && text[cut] != '/') --cut;
  while (cut > 0 && (text[cut - 1] == ' ' || text[cut - 1] == '/')) --cut;
  return text.substr(0, cut == 0 ? width : cut);
}

std::string amount_k(std::int64_t amount) { return std::to_string(amount) + "k"; }

std::string_view direction_word(unsigned char tofrom) {
  switch (call_direction(tofrom)) {
    case CallDirection::to: return "To";
    case CallDirection::from: return "From";
    case CallDirection::none: break;
  }
  return "";
}

// "@" and the node number (appended, not added up with "+", which GCC 12
// takes for an overlapping copy at -O3).
std::string at_node(std::uint16_t node) {
  std::string text = "@";
  text += std::to_string(node);
  return text;
}

std::string node_name(std::uint16_t node) { return node == 0 ? "DEAD.NET" : at_node(node); }

// Column widths of the table of calls, in glyphs, for the values a call
// usually has; a wider value takes what it needs, and the connection, which
// fills the line up to 80 columns, gives way to it, so the columns right of
// it stay aligned at the end of the line.
constexpr std::size_t kNumberWidth = 3;
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kDirectionWidth = 4;
constexpr std::size_t kNodeWidth = 6;
constexpr std::size_t kNetworkWidth = 9;
constexpr std::size_t kAmountWidth = 5;
constexpr std::size_t kMessagesWidth = 4;
constexpr std::size_t kErrorsWidth = 3;

// One line of the table: the cells up to the network, the connection (the
// log's bytes), and the cells after it.
struct TableRow {
  std::string_view number, date, time, direction, node, network;
  std::string_view connection;
  std::string_view sent, received, messages, errors;
};

// The line as bytes of the log, 80 glyphs wide at most, into `line`;
// `number_width` is the width of the log's largest entry number. Written
// into a line kept from call to call, as it is for every call of a log.
void table_line(const TableRow& r, std::size_t number_width, std::string& line) {
  line.clear();
  append_right_aligned(line, r.number, number_width);
  const std::pair<std::string_view, std::size_t> left[] = {{r.date, kDateWidth},
                                                           {r.time, kDateWidth},
                                                           {r.direction, kDirectionWidth},
                                                           {r.node, kNodeWidth},
                                                           {r.network, kNetworkWidth}};
  for (const auto& [bytes, width] : left) {
    line.push_back(' ');
    append_cell(line, bytes, width);
  }
  line.push_back(' ');
  const std::pair<std::string_view, std::size_t> right[] = {{r.sent, kAmountWidth},
                                                            {r.received, kAmountWidth},
                                                            {r.messages, kMessagesWidth},
                                                            {r.errors, kErrorsWidth}};
  std::size_t used = line.size();
  for (const auto& [text, width] : right) used += 1 + std::max(text.size(), width);
  const std::size_t room = used < kReportColumns ? kReportColumns - used : 0;
  append_cell(line, words_within(r.connection, room), room);
  for (const auto& [text, width] : right) {
    line.push_back(' ');
    append_right_aligned(line, text, width);
  }
}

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

ReportWriter::ReportWriter(std::FILE* out, platform::GlyphSet glyphs, ReportForm form,
                           bool several_logs)
    : out_(out), glyphs_(glyphs), form_(form), several_logs_(several_logs) {
  if (form_ == ReportForm::summary) nodes_ = std::make_unique<NodeTable>();
}

ReportWriter::~ReportWriter() = default;

void ReportWriter::write_line(std::string_view text) {
  // Blanks at the end of a line are no part of a mail.
  const std::size_t end = text.find_last_not_of(' ');
  std::fwrite(text.data(), 1, end == std::string_view::npos ? 0 : end + 1, out_);
  std::fputc('\n', out_);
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
               glyph_text(std::string_view(rest).substr(0, size), glyphs_));
    rest.erase(0, size + skip);
    lead = kContinuationIndent;
  } while (!rest.empty());
}

void ReportWriter::begin(const Selection& selection) { selection_ = selection_words(selection); }

void ReportWriter::begin_log(const LogInfo& log) {
  number_width_ = std::max(kNumberWidth, std::to_string(log.entries).size());
  write_wrapped(0, "Call log " + log.file + " (" + log.path + "): " + std::to_string(log.entries) +
                       (log.entries == 1 ? " call" : " calls"));
  if (!selection_.empty()) write_wrapped(0, selection_);
  if (form_ == ReportForm::summary) return;
  write_line("");
  table_line({"#", "Date", "Time", "Call", "", "Network", "Connection", "Sent", "Rcvd", "Msgs",
              "Err"},
             number_width_, row_);
  write_line(row_);
}

void ReportWriter::write_table_row(int number, const net_struct& e) {
  // An amount, or "n/t" where the host marked it as not tallied.
  const auto amount = [this](std::int16_t k, bool not_tallied) {
    if (!not_tallied) return amount_k(k);
    not_tallied_shown_ = true;
    return std::string("n/t");
  };
  const std::string number_text = std::to_string(number);
  const std::string node = at_node(e.node);
  const std::string sent = amount(e.sent, e.sent_not_tallied);
  const std::string received = amount(e.rcvd, e.rcvd_not_tallied);
  const std::string messages = std::to_string(e.totalmsg);
  const std::string errors = std::to_string(e.errorsgot);
  table_line({number_text, field_text(e.date), field_text(e.time), direction_word(e.tofrom), node,
              field_text(e.network), field_text(e.connstr), sent, received, messages, errors},
             number_width_, row_);
  line_.clear();
  append_glyph_text(line_, row_, glyphs_);
  write_line(line_);
}

void ReportWriter::collect_items(const std::string& call, const net_struct& e) {
  const auto keep = [](std::vector<CallItem>& items, std::int64_t& seen, std::size_t capacity,
                       CallItem item) {
    ++seen;
    if (items.size() < capacity) items.push_back(std::move(item));
  };
  // As many as the totals' lists hold.
  constexpr std::size_t kErrorItems = std::extent_v<decltype(total_struct::errormsg)>;
  constexpr std::size_t kSubreqItems = std::extent_v<decltype(total_struct::subreqs)>;
  for (const auto& text : listed(e.errormsg, e.errorsgot)) {
    const std::string stored(field_text(text));
    const Decoded<ErrorKind> error = decode_error(stored.c_str());
    // A code the program does not know shows nothing, as on the screen.
    if (error.kind == ErrorKind::unknown_code) continue;
    keep(errors_, errors_seen_, kErrorItems, {false, call, joined(error.words)});
  }
  for (std::uint16_t subtype : listed(e.dupeposts, e.dupesgot))
    keep(errors_, errors_seen_, kErrorItems, {false, call, joined(duplicate_words(subtype))});
  for (const auto& text : listed(e.subreqs, e.subsgot)) {
    const std::string stored(field_text(text));
    keep(subreqs_, subreqs_seen_, kSubreqItems,
         {is_response(stored.c_str()), call,
          joined(decode_subrequest(stored.c_str(), RequestWording::entry).words)});
  }
}

void ReportWriter::count_entry(const std::string& log_name, int number, const net_struct& e) {
  ++calls_;
  for (const auto& text : listed(e.errormsg, e.errorsgot)) {
    const std::string stored(field_text(text));
    ++error_kinds_[static_cast<std::size_t>(decode_error(stored.c_str()).kind)];
  }
  duplicates_ += listed_count(e.dupeposts, e.dupesgot);
  const int nodes = listed_count(e.nodes, e.numnodes);
  for (int i = 0; i < nodes; ++i) {
    NodeTable::Sums& sums = nodes_->by_node[e.nodes[i]];
    if (!sums.named) nodes_->named.push_back(e.nodes[i]);
    sums.named = true;
    sums.messages += e.nodemsg[i];
    sums.size_k += e.nodek[i];
  }
  if (call_failed(e) && ++failed_ <= static_cast<std::int64_t>(kSummaryFailedCalls)) {
    // The call as the table would show it, without its amounts.
    std::string line = "  " + log_name + "#" + std::to_string(number);
    for (std::string_view part : {field_text(e.date), field_text(e.time), direction_word(e.tofrom)})
      (line += ' ') += part;
    line += " " + at_node(e.node) + " ";
    line += field_text(e.network);
    failed_calls_.push_back(std::move(line));
  }
}

void ReportWriter::entry(const LogInfo& log, int number, const net_struct& e) {
  const std::string log_name = several_logs_ ? log.file + " " : std::string();
  if (form_ == ReportForm::summary) {
    count_entry(log_name, number, e);
    return;
  }
  write_table_row(number, e);
  // The call as the sections after the table name it, in aligned cells.
  std::string call = log_name + cell_bytes("#" + std::to_string(number), number_width_ + 1) + " ";
  call += field_text(e.time);
  call += " " + cell_bytes(at_node(e.node), kNodeWidth);
  collect_items(call, e);
}

void ReportWriter::write_totals(std::span<const LogInfo> logs, const total_struct& t) {
  std::string files;
  for (const LogInfo& log : logs) files += (files.empty() ? "" : ", ") + log.file;
  write_line("");
  write_wrapped(0, "Totals of " + (selection_.empty() ? files : "the calls selected of " + files));
  if (form_ == ReportForm::summary) {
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
  if (form_ == ReportForm::full)
    write_call_sections(t);
  else
    write_summary_sections();
  std::fflush(out_);
}

}  // namespace kestravo
