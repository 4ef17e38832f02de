// SPDX-License-Identifier: MIT
#include "export/json_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "export/export_text.h"
#include "export/json_stream.h"
#include "log/coded_text_decoding.h"

namespace kestravo {

namespace {

// A count read from a record, kept within 0 and its array's capacity.
int bounded(int count, int capacity) { return std::clamp(count, 0, capacity); }

// A record's field as a C string for the decoding: the field itself when
// it holds its terminator, else its bytes copied into `copy`.
template <std::size_t N>
const char* c_text(const char (&field)[N], std::string& copy) {
  if (std::memchr(field, '\0', N) != nullptr) return field;
  copy.assign(field, N);
  return copy.c_str();
}

template <class Kind>
void write_decoded(JsonStream& json, const Decoded<Kind>& decoded, std::string_view raw) {
  json.key("kind").name(kind_name(decoded.kind));
  json.key("text");
  std::string& text = json.new_text();
  for (const Word& w : decoded.words) append_glyph_text(text, w.text, platform::GlyphSet::kUtf8);
  json.write_text();
  json.key("raw").log_text(raw);
  json.key("fields").open_object();
  for (const Field& f : decoded.fields) json.escaped_key(f.name).log_text(f.value);
  json.close_object();
}

// Texts of a list, each decoded by `decode` (from its C string).
template <std::size_t N, class Decode>
void write_decoded_list(JsonStream& json, const char (*texts)[N], int count, Decode decode) {
  std::string copy;
  json.open_array();
  for (int i = 0; i < count; ++i) {
    json.open_object();
    write_decoded(json, decode(c_text(texts[i], copy)), field_text(texts[i]));
    json.close_object();
  }
  json.close_array();
}

template <std::size_t N>
void write_subrequests(JsonStream& json, const char (*texts)[N], int count,
                       RequestWording wording) {
  std::string copy;
  json.open_array();
  for (int i = 0; i < count; ++i) {
    const char* text = c_text(texts[i], copy);
    json.open_object();
    write_decoded(json, decode_subrequest(text, wording), field_text(texts[i]));
    json.key("response").flag(is_response(text));
    json.close_object();
  }
  json.close_array();
}

void write_dupes(JsonStream& json, const std::uint16_t* dupes, int count) {
  json.open_array();
  for (int i = 0; i < count; ++i) json.number(dupes[i]);
  json.close_array();
}

template <class Amount>
void write_nodes(JsonStream& json, const std::uint16_t* nodes, const Amount* msgs, const Amount* k,
                 int count) {
  json.open_array();
  for (int i = 0; i < count; ++i) {
    json.open_object();
    json.key("node").number(nodes[i]);
    json.key("dead_net").flag(nodes[i] == 0);
    json.key("messages").number(msgs[i]);
    json.key("size_k").number(k[i]);
    json.close_object();
  }
  json.close_array();
}

void write_direction(JsonStream& json, unsigned char tofrom) {
  if (tofrom == 'T' || tofrom == 't')
    json.name("to");
  else if (tofrom == 'F' || tofrom == 'f')
    json.name("from");
  else
    json.null();
}

// The capacities of the lists of a record.
struct ListCapacities {
  int nodes, files, errors, dupes, subreqs;
};

// The lists an entry and the totals both hold, each within its capacity.
template <class Record>
void write_lists(JsonStream& json, const Record& r, const ListCapacities& most,
                 RequestWording wording) {
  json.key("nodes");
  write_nodes(json, r.nodes, r.nodemsg, r.nodek, bounded(r.numnodes, most.nodes));
  json.key("files");
  write_decoded_list(json, r.gotfile, bounded(r.filesgot, most.files), decode_file);
  json.key("errors");
  write_decoded_list(json, r.errormsg, bounded(r.errorsgot, most.errors), decode_error);
  json.key("duplicate_subtypes");
  write_dupes(json, r.dupeposts, bounded(r.dupesgot, most.dupes));
  json.key("sub_requests");
  write_subrequests(json, r.subreqs, bounded(r.subsgot, most.subreqs), wording);
}

// The host marks an amount it did not tally: null, told apart from a logged -1.
void write_amount(JsonStream& json, std::int16_t amount, bool not_tallied) {
  if (not_tallied)
    json.null();
  else
    json.number(amount);
}

}  // namespace

JsonWriter::JsonWriter(std::FILE* out) : json_(std::make_unique<JsonStream>(out)) {}

JsonWriter::~JsonWriter() = default;

void JsonWriter::begin(const LogInfo& log) {
  JsonStream& json = *json_;
  json.open_object();
  json.key("format").name("kestravo-log");
  json.key("version").number(kJsonVersion);
  json.key("log").open_object();
  json.key("number").number(log.number);
  json.key("file").log_text(log.file);
  json.key("path").log_text(log.path);
  json.key("entries").number(log.entries);
  json.close_object();
  json.key("entries").open_array();
}

void JsonWriter::entry(int number, const net_struct& e) {
  JsonStream& json = *json_;
  json.open_object();
  json.key("number").number(number);
  json.key("direction");
  write_direction(json, e.tofrom);
  json.key("node").number(e.node);
  json.key("network").log_text(field_text(e.network));
  json.key("date").log_text(field_text(e.date));
  json.key("time").log_text(field_text(e.time));
  json.key("connection").log_text(field_text(e.connstr));
  json.key("protocol").log_text(field_text(e.used));
  json.key("sent_k");
  write_amount(json, e.sent, e.sent_not_tallied);
  json.key("received_k");
  write_amount(json, e.rcvd, e.rcvd_not_tallied);
  json.key("not_tallied").open_array();
  if (e.sent_not_tallied) json.name("sent_k");
  if (e.rcvd_not_tallied) json.name("received_k");
  json.close_array();
  json.key("compression_percent").number(e.compression);
  json.key("total_messages").number(e.totalmsg);
  json.key("total_size_k").number(e.totalk);
  json.key("local_messages").number(e.localmsg);
  json.key("local_size_k").number(e.localk);
  write_lists(json, e, {kMaxNodes, kMaxFiles, kMaxErrors, kMaxDupes, kMaxSubreqs},
              RequestWording::entry);
  json.close_object();
}

void JsonWriter::end(const total_struct& t) {
  JsonStream& json = *json_;
  json.close_array();
  json.key("totals").open_object();
  json.key("sent_k").number(t.sent);
  json.key("received_k").number(t.rcvd);
  json.key("total_messages").number(t.totalmsg);
  json.key("total_size_k").number(t.totalk);
  json.key("local_messages").number(t.localmsg);
  json.key("local_size_k").number(t.localk);
  write_lists(json, t,
              {kMaxTotalNodes, kMaxTotalFiles, kMaxTotalErrors, kMaxTotalDupes, kMaxTotalSubreqs},
              RequestWording::totals);
  json.key("not_shown").open_object();
  json.key("nodes").number(t.nodes_dropped);
  json.key("files").number(t.files_dropped);
  json.key("errors").number(t.errors_dropped);
  json.key("duplicate_subtypes").number(t.dupes_dropped);
  json.key("sub_requests").number(t.subreqs_dropped);
  json.close_object();
  json.close_object();
  json.close_object();
  json.finish();
}

}  // namespace kestravo
