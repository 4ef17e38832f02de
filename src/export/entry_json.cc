// SPDX-License-Identifier: MIT
#include "export/entry_json.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "export/export_text.h"
#include "log/call_direction.h"
#include "log/call_outcome.h"
#include "log/call_time.h"
#include "log/coded_text_decoding.h"
#include "log/record_lists.h"

namespace kestravo {

namespace {

// A record's field as a C string for the decoding: the field itself when
// it holds its terminator, else its bytes copied into `copy`.
template <std::size_t N>
const char* c_text(const char (&field)[N], std::string& copy) {
  // A field filled to its last byte has no terminator, so reading it as a C string would run past
  // the array. The pointer returned is good only while the field lives and `copy` isn't assigned
  // again.
  if (std::memchr(field, '\0', N) != nullptr) return field;
  copy.assign(field, N);
  return copy.c_str();
}

// Writes its members into an object the caller has opened and leaves that object open, so that
// errors and sub-requests can add a member of their own. `words` is scratch space, emptied here,
// which the caller keeps across a list to reuse its room.
template <class Kind>
void write_decoded(JsonText& json, const Decoded<Kind>& decoded, std::string_view raw,
                   std::string& words) {
  json.key("kind").text(kind_name(decoded.kind));
  words.clear();
  // The pieces are joined with nothing between them, so any space in the text has to come from the
  // words themselves.
  for (const Word& w : decoded.words) words += w.text;
  json.key("text").log_text(words);
  json.key("raw").log_text(raw);
  json.key("fields").open_object();
  for (const Field& f : decoded.fields) json.key(f.name).typed_text(f.value);
  json.close_object();
}

// An empty span still gives `[]`, so the member is there for every entry.
template <std::size_t N>
void write_files(JsonText& json, std::span<const char[N]> texts) {
  std::string copy, words;
  json.open_array();
  for (const auto& text : texts) {
    json.open_object();
    write_decoded(json, decode_file(c_text(text, copy)), field_text(text), words);
    json.close_object();
  }
  json.close_array();
}

// Any source other than `connection` is written as "message", a new enumerator included.
const char* source_name(ErrorSource source) {
  return source == ErrorSource::connection ? "connection" : "message";
}

// The decoded error is kept in a variable because its kind is needed twice: for the shared members
// and, after them, to work out "from".
template <std::size_t N>
void write_errors(JsonText& json, std::span<const char[N]> texts) {
  std::string copy, words;
  json.open_array();
  for (const auto& text : texts) {
    const Decoded<ErrorKind> error = decode_error(c_text(text, copy));
    json.open_object();
    write_decoded(json, error, field_text(text), words);
    json.key("from").text(source_name(error_source(error.kind)));
    json.close_object();
  }
  json.close_array();
}

template <std::size_t N>
void write_subrequests(JsonText& json, std::span<const char[N]> texts, RequestWording wording) {
  std::string copy, words;
  json.open_array();
  for (const auto& stored : texts) {
    const char* text = c_text(stored, copy);
    json.open_object();
    // "raw" is taken from the stored field and not from `text`; both end at the first terminator,
    // or at the field's full length when it has none.
    write_decoded(json, decode_subrequest(text, wording), field_text(stored), words);
    json.key("response").flag(is_response(text));
    json.close_object();
  }
  json.close_array();
}

// The three arrays run in parallel: index i is the same node in `nodes`, `nodemsg` and `nodek`.
// Only `nodes` is handed to listed_count, so the other two must be at least as long.
template <class Record>
void write_nodes(JsonText& json, const Record& r) {
  json.open_array();
  const int count = listed_count(r.nodes, r.numnodes);
  for (int i = 0; i < count; ++i) {
    json.open_object();
    json.key("node").number(r.nodes[i]);
    json.key("dead_net").flag(r.nodes[i] == 0);
    json.key("messages").number(r.nodemsg[i]);
    json.key("size_k").number(r.nodek[i]);
    json.close_object();
  }
  json.close_array();
}

// The messages and their sizes, of an entry or summed.
template <class Record>
void write_message_sums(JsonText& json, const Record& r) {
  json.key("total_messages").number(r.totalmsg);
  json.key("total_size_k").number(r.totalk);
  json.key("local_messages").number(r.localmsg);
  json.key("local_size_k").number(r.localk);
}

// The lists an entry and the totals both hold, each within its array.
template <class Record>
void write_lists(JsonText& json, const Record& r, RequestWording wording) {
  json.key("nodes");
  write_nodes(json, r);
  json.key("files");
  write_files(json, listed(r.gotfile, r.filesgot));
  json.key("errors");
  write_errors(json, listed(r.errormsg, r.errorsgot));
  json.key("duplicate_subtypes").open_array();
  for (std::uint16_t subtype : listed(r.dupeposts, r.dupesgot)) json.number(subtype);
  json.close_array();
  json.key("sub_requests");
  write_subrequests(json, listed(r.subreqs, r.subsgot), wording);
}

// The caller has already written the key, so each case must write exactly one value; a direction
// that is neither to nor from becomes null.
void write_direction(JsonText& json, unsigned char tofrom) {
  switch (call_direction(tofrom)) {
    case CallDirection::to: json.text("to"); break;
    case CallDirection::from: json.text("from"); break;
    case CallDirection::none: json.null(); break;
  }
}

// The host marks an amount it did not tally: null, told apart from a logged -1.
void write_amount(JsonText& json, std::int16_t amount, bool not_tallied) {
  // With the mark set the amount is ignored: -1 gives null when marked and -1 when not.
  if (not_tallied)
    json.null();
  else
    json.number(amount);
}

void write_timestamp(JsonText& json, const net_struct& e) {
  // When no time can be made of the two fields the timestamp is null; their texts still go out as
  // "date" and "time".
  const std::optional<CallTime> t = call_time(field_text(e.date), field_text(e.time));
  if (t)
    json.text(iso_8601(*t));
  else
    json.null();
}

// The members before an entry's number.
void write_head_members(JsonText& json, const LogInfo& log, EntryForm form) {
  if (form == EntryForm::line) json.key("version").number(kJsonVersion);
  json.key("log").number(log.number);
  if (form == EntryForm::line) json.key("file").log_text(log.file);
}

// The members after an entry's number (and revision).
void write_entry_members(JsonText& json, const net_struct& e) {
  json.key("timestamp");
  write_timestamp(json, e);
  json.key("failed").flag(call_failed(e));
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
  // Names the members that are null for want of a tally: `["sent_k"]` when only the sent amount is
  // marked, `[]` when neither is.
  json.key("not_tallied").open_array();
  if (e.sent_not_tallied) json.text("sent_k");
  if (e.rcvd_not_tallied) json.text("received_k");
  json.close_array();
  json.key("compression_percent").number(e.compression);
  write_message_sums(json, e);
  write_lists(json, e, RequestWording::entry);
}

}  // namespace

// Without a revision, the result must match entry_json_head, the number and append_entry_json_tail
// put together, so a member added here belongs in one of the two shared helpers.
void write_entry_json(JsonText& json, const LogInfo& log, int number, const net_struct& e,
                      EntryForm form, int revision) {
  json.start();
  json.open_object();
  write_head_members(json, log, form);
  json.key("number").number(number);
  if (revision > 0) json.key("revision").number(revision);
  write_entry_members(json, e);
  json.close_object();
}

// The object is deliberately left unclosed: the tail brings the closing brace. A revision has no
// place in this form.
std::string entry_json_head(const LogInfo& log, EntryForm form) {
  JsonText json;
  json.start();
  json.open_object();
  write_head_members(json, log, form);
  json.key("number");
  // The writer puts the name's ':' before its value.
  return std::string(json.text()) + ':';
}

// The members are written as an object of their own, `{"timestamp":...}`, because the writer needs
// an open object to place its commas.
void append_entry_json_tail(JsonText& json, const net_struct& e, std::string& out) {
  json.start();
  json.open_object();
  write_entry_members(json, e);
  json.close_object();
  // The members after the head's: the object without its '{'.
  const std::string_view members = json.text().substr(1);
  // Stands in for the dropped '{': the writer put no comma before "timestamp", its first member,
  // but here the number precedes it.
  out += ',';
  out.append(members.data(), members.size());
}

void write_totals_json(JsonText& json, const total_struct& t) {
  json.start();
  json.open_object();
  json.key("sent_k").number(t.sent);
  json.key("received_k").number(t.rcvd);
  write_message_sums(json, t);
  write_lists(json, t, RequestWording::totals);
  // The counts bear the names of the lists above, so a reader can pair each with its list.
  json.key("not_shown").open_object();
  json.key("nodes").number(t.nodes_dropped);
  json.key("files").number(t.files_dropped);
  json.key("errors").number(t.errors_dropped);
  json.key("duplicate_subtypes").number(t.dupes_dropped);
  json.key("sub_requests").number(t.subreqs_dropped);
  json.close_object();
  json.close_object();
}

}  // namespace kestravo
