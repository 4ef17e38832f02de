// SPDX-License-Identifier: MIT
#include "export/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "export/export_text.h"
#include "log/coded_text_decoding.h"

namespace kestravo {

namespace {

// Further in than its first line, where a wrapped text goes on.
constexpr int kContinuationIndent = 6;

int bounded(int count, int capacity) { return std::clamp(count, 0, capacity); }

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

std::string amount_k(std::int64_t amount) { return std::to_string(amount) + "k"; }

// An amount of an entry, or "n/t" where the host marked it as not tallied.
std::string entry_amount(std::int16_t amount, bool not_tallied) {
  return not_tallied ? "n/t" : amount_k(amount);
}

std::string_view direction_word(unsigned char tofrom) {
  if (tofrom == 'T' || tofrom == 't') return "To";
  if (tofrom == 'F' || tofrom == 'f') return "From";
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
  append_cell(line, r.connection, used < kReportColumns ? kReportColumns - used : 0);
  for (const auto& [text, width] : right) {
    line.push_back(' ');
    append_right_aligned(line, text, width);
  }
}

std::string count_heading(const char* title, int count) {
  return std::string(title) + " (" + std::to_string(count) + ")";
}

}  // namespace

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
    const std::size_t width = static_cast<std::size_t>(kReportColumns - lead);
    const std::string piece = rest.substr(0, width);
    rest.erase(0, piece.size());
    write_line(std::string(static_cast<std::size_t>(lead), ' ') + glyph_text(piece, glyphs_));
    lead = kContinuationIndent;
  } while (!rest.empty());
}

void ReportWriter::begin(const LogInfo& log) {
  file_ = log.file;
  number_width_ = std::max(kNumberWidth, std::to_string(log.entries).size());
  write_wrapped(0, "Call log " + log.file + " (" + log.path + "): " + std::to_string(log.entries) +
                      (log.entries == 1 ? " call" : " calls"));
  write_line("");
  table_line({"#", "Date", "Time", "Call", "", "Network", "Connection", "Sent", "Rcvd", "Msgs",
              "Err"},
             number_width_, row_);
  write_line(row_);
}

void ReportWriter::entry(int number, const net_struct& e) {
  const std::string number_text = std::to_string(number);
  const std::string node = at_node(e.node);
  const std::string sent = entry_amount(e.sent, e.sent_not_tallied);
  const std::string received = entry_amount(e.rcvd, e.rcvd_not_tallied);
  const std::string messages = std::to_string(e.totalmsg);
  const std::string errors = std::to_string(e.errorsgot);
  table_line({number_text, field_text(e.date), field_text(e.time), direction_word(e.tofrom), node,
              field_text(e.network), field_text(e.connstr), sent, received, messages, errors},
             number_width_, row_);
  line_.clear();
  append_glyph_text(line_, row_, glyphs_);
  write_line(line_);
}

void ReportWriter::end(const total_struct& t) {
  write_line("(n/t: an amount the host did not tally)");
  write_line("");
  write_line("Totals of " + file_);
  write_line("  Sent      : " + cell_bytes(amount_k(t.sent), 12) + "Local messages: " +
             std::to_string(t.localmsg));
  write_line("  Received  : " + cell_bytes(amount_k(t.rcvd), 12) + "Local size    : " +
             amount_k(t.localk));
  write_line("  Messages  : " + std::to_string(t.totalmsg));
  write_line("  Size      : " + amount_k(t.totalk));

  const int nodes = bounded(t.numnodes, kMaxTotalNodes);
  write_line("");
  write_line(count_heading("Nodes", nodes));
  write_line("  Node      Messages      Size");
  for (int i = 0; i < nodes; ++i)
    write_line("  " + cell_bytes(node_name(t.nodes[i]), 8) +
               right_aligned(std::to_string(t.nodemsg[i]), 10) +
               right_aligned(amount_k(t.nodek[i]), 10));
  if (t.nodes_dropped > 0) write_line("  " + std::to_string(t.nodes_dropped) + " more not shown");

  const int files = bounded(t.filesgot, kMaxTotalFiles);
  write_line("");
  write_line(count_heading("Files received", files));
  for (int i = 0; i < files; ++i)
    write_wrapped(2, joined(decode_file(std::string(field_text(t.gotfile[i])).c_str()).words));
  if (t.files_dropped > 0) write_line("  " + std::to_string(t.files_dropped) + " more not shown");

  const int errors = bounded(t.errorsgot, kMaxTotalErrors);
  const int dupes = bounded(t.dupesgot, kMaxTotalDupes);
  write_line("");
  write_line(count_heading("Errors", errors + dupes));
  for (int i = 0; i < errors; ++i) {
    const Decoded<ErrorKind> error = decode_error(std::string(field_text(t.errormsg[i])).c_str());
    // A code the program does not know shows nothing, as on the screen.
    if (error.kind != ErrorKind::unknown_code) write_wrapped(2, joined(error.words));
  }
  for (int i = 0; i < dupes; ++i) write_wrapped(2, joined(duplicate_words(t.dupeposts[i])));
  if (t.errors_dropped + t.dupes_dropped > 0)
    write_line("  " + std::to_string(t.errors_dropped + t.dupes_dropped) + " more not shown");

  const int subreqs = bounded(t.subsgot, kMaxTotalSubreqs);
  write_line("");
  write_line(count_heading("Sub requests", subreqs));
  for (bool responses : {false, true}) {
    write_line(responses ? "  Responses to your request(s):" : "  Requests for your sub(s):");
    for (int i = 0; i < subreqs; ++i) {
      const std::string raw(field_text(t.subreqs[i]));
      if (is_response(raw.c_str()) != responses) continue;
      write_wrapped(4, joined(decode_subrequest(raw.c_str(), RequestWording::totals).words));
    }
  }
  if (t.subreqs_dropped > 0)
    write_line("  " + std::to_string(t.subreqs_dropped) + " more not shown");
}

}  // namespace kestravo
