#include "export/json_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>

#include "export/export_text.h"
#include "log/coded_text_decoding.h"

namespace kestravo {

namespace {

using Json = nlohmann::ordered_json;

// A count read from a record, kept within 0 and its array's capacity.
int bounded(int count, int capacity) { return std::clamp(count, 0, capacity); }

std::string dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::strict);
}

Json fields_object(const Fields& fields) {
  Json object = Json::object();
  for (const Field& f : fields) object[f.name] = utf8_text(f.value);
  return object;
}

template <class Kind>
Json decoded_object(const Decoded<Kind>& decoded, std::string_view raw) {
  return {{"kind", kind_name(decoded.kind)},
          {"text", utf8_text(joined(decoded.words))},
          {"raw", utf8_text(raw)},
          {"fields", fields_object(decoded.fields)}};
}

template <std::size_t N>
Json files_array(const char (*texts)[N], int count) {
  Json files = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string_view raw = field_text(texts[i]);
    files.push_back(decoded_object(decode_file(std::string(raw).c_str()), raw));
  }
  return files;
}

template <std::size_t N>
Json errors_array(const char (*texts)[N], int count) {
  Json errors = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string_view raw = field_text(texts[i]);
    errors.push_back(decoded_object(decode_error(std::string(raw).c_str()), raw));
  }
  return errors;
}

template <std::size_t N>
Json subrequests_array(const char (*texts)[N], int count, RequestWording wording) {
  Json subreqs = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string raw(field_text(texts[i]));
    Json item = decoded_object(decode_subrequest(raw.c_str(), wording), raw);
    item["response"] = is_response(raw.c_str());
    subreqs.push_back(std::move(item));
  }
  return subreqs;
}

Json dupes_array(const std::uint16_t* dupes, int count) {
  Json subtypes = Json::array();
  for (int i = 0; i < count; ++i) subtypes.push_back(dupes[i]);
  return subtypes;
}

template <class Amount>
Json nodes_array(const std::uint16_t* nodes, const Amount* msgs, const Amount* k, int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i)
    list.push_back({{"node", nodes[i]},
                    {"dead_net", nodes[i] == 0},
                    {"messages", msgs[i]},
                    {"size_k", k[i]}});
  return list;
}

Json direction_of(unsigned char tofrom) {
  if (tofrom == 'T' || tofrom == 't') return "to";
  if (tofrom == 'F' || tofrom == 'f') return "from";
  return nullptr;
}

}  // namespace

void JsonWriter::put(const char* text) { std::fputs(text, out_); }

void JsonWriter::begin(const LogInfo& log) {
  const Json info = {{"number", log.number},
                     {"file", utf8_text(log.file)},
                     {"path", utf8_text(log.path)},
                     {"entries", log.entries}};
  const std::string head = "{\"format\":\"kestravo-log\",\"version\":" +
                           std::to_string(kJsonVersion) + ",\"log\":" + dumped(info) +
                           ",\"entries\":[";
  put(head.c_str());
}

void JsonWriter::entry(int number, const net_struct& e) {
  Json object = {{"number", number},
                 {"direction", direction_of(e.tofrom)},
                 {"node", e.node},
                 {"network", utf8_text(field_text(e.network))},
                 {"date", utf8_text(field_text(e.date))},
                 {"time", utf8_text(field_text(e.time))},
                 {"connection", utf8_text(field_text(e.connstr))},
                 {"protocol", utf8_text(field_text(e.used))}};
  // The host marks an amount it did not tally; the record holds -1 for it.
  Json not_tallied = Json::array();
  object["sent_k"] = e.sent;
  object["received_k"] = e.rcvd;
  if (e.sent == -1) {
    object["sent_k"] = nullptr;
    not_tallied.push_back("sent_k");
  }
  if (e.rcvd == -1) {
    object["received_k"] = nullptr;
    not_tallied.push_back("received_k");
  }
  object["not_tallied"] = std::move(not_tallied);
  object["compression_percent"] = e.compression;
  object["total_messages"] = e.totalmsg;
  object["total_size_k"] = e.totalk;
  object["local_messages"] = e.localmsg;
  object["local_size_k"] = e.localk;
  object["nodes"] = nodes_array(e.nodes, e.nodemsg, e.nodek, bounded(e.numnodes, kMaxNodes));
  object["files"] = files_array(e.gotfile, bounded(e.filesgot, kMaxFiles));
  object["errors"] = errors_array(e.errormsg, bounded(e.errorsgot, kMaxErrors));
  object["duplicate_subtypes"] = dupes_array(e.dupeposts, bounded(e.dupesgot, kMaxDupes));
  object["sub_requests"] =
      subrequests_array(e.subreqs, bounded(e.subsgot, kMaxSubreqs), RequestWording::entry);
  const std::string text = std::string(first_entry_ ? "" : ",") + dumped(object);
  first_entry_ = false;
  put(text.c_str());
}

void JsonWriter::end(const total_struct& t) {
  Json object = {{"sent_k", t.sent},
                 {"received_k", t.rcvd},
                 {"total_messages", t.totalmsg},
                 {"total_size_k", t.totalk},
                 {"local_messages", t.localmsg},
                 {"local_size_k", t.localk}};
  object["nodes"] = nodes_array(t.nodes, t.nodemsg, t.nodek, bounded(t.numnodes, kMaxTotalNodes));
  object["files"] = files_array(t.gotfile, bounded(t.filesgot, kMaxTotalFiles));
  object["errors"] = errors_array(t.errormsg, bounded(t.errorsgot, kMaxTotalErrors));
  object["duplicate_subtypes"] = dupes_array(t.dupeposts, bounded(t.dupesgot, kMaxTotalDupes));
  object["sub_requests"] =
      subrequests_array(t.subreqs, bounded(t.subsgot, kMaxTotalSubreqs), RequestWording::totals);
  object["not_shown"] = {{"nodes", t.nodes_dropped},
                         {"files", t.files_dropped},
                         {"errors", t.errors_dropped},
                         {"duplicate_subtypes", t.dupes_dropped},
                         {"sub_requests", t.subreqs_dropped}};
  const std::string text = "],\"totals\":" + dumped(object) + "}\n";
  put(text.c_str());
}

}  // namespace kestravo
