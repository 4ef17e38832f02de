// SPDX-License-Identifier: MIT
#include "export/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "export/entry_json.h"
#include "export/export_fixture.h"
#include "export/json_text.h"
#include "log/coded_text_decoding.h"
#include "system/cp437.h"

namespace {

using nlohmann::json;
using testing_support::sample_entry;
using testing_support::written;

// Checks the JSON made from hand-made records, both as one document and as lines. Most tests
// change a field or two of sample_entry(), pass the record through document() or first_entry() and
// compare the parsed values, so spacing and the order of members do not matter. json_lines() sends
// the same entries through the other writer, which lets the two outputs be held against each
// other. Where a record cannot bring about the case easily, a test calls JsonText or
// write_totals_json() directly.
const kestravo::LogInfo kLog{0, "NETDAT0.LOG", "logs/NETDAT0.LOG", 0};

// The document of a log of these entries, those the selection takes.
std::string document(const std::vector<kestravo::net_struct>& entries,
                     const kestravo::Selection& selection = {}) {
  // Each call has totals of its own, so no sum carries over from one document to the next.
  auto totals = std::make_unique<kestravo::total_struct>();
  return written([&](std::FILE* out) {
    kestravo::JsonWriter writer(out);
    // kLog goes in with 0 entries; write_one_log() takes it by value and sets the count in its own
    // copy, so the shared constant keeps its value.
    testing_support::write_one_log(writer, kLog, entries, selection, *totals);
  });
}

// The same entries as JSON lines.
std::string json_lines(const std::vector<kestravo::net_struct>& entries,
                       const kestravo::Selection& selection = {}) {
  auto totals = std::make_unique<kestravo::total_struct>();
  return written([&](std::FILE* out) {
    kestravo::JsonLinesWriter writer(out, false);
    testing_support::write_one_log(writer, kLog, entries, selection, *totals);
  });
}

// The whole document is parsed for the one entry, so a broken envelope makes the parse throw here
// too.
json first_entry(const kestravo::net_struct& e) { return json::parse(document({e}))["entries"][0]; }

// The glyphs of the screen for each byte.
std::string glyphs_of(const std::string& bytes) {
  std::string text;
  // Where char is signed, a byte from 0x80 up would be negative; the cast keeps it in 0 to 255.
  for (char c : bytes) text += platform::cp437_utf8(static_cast<unsigned char>(c));
  return text;
}

TEST(JsonDocument, EnvelopeNamesTheLayoutTheSelectionAndTheLogs) {
  const json doc = json::parse(document({sample_entry(), sample_entry()}));
  EXPECT_EQ(doc["format"], "kestravo-log");
  EXPECT_EQ(doc["version"], 2);
  EXPECT_EQ(doc["selection"], json::parse(R"({"since":null,"until":null,"node":null,
                                              "failed":false,"errors":false,"entry":null})"));
  // The path is kept beside the bare file name, and "entries" counts the log's records while
  // "selected" counts those written. They are equal here because the default selection takes both
  // records.
  EXPECT_EQ(doc["logs"], json::parse(R"([{"number":0,"file":"NETDAT0.LOG",
                                         "path":"logs/NETDAT0.LOG","entries":2,"selected":2}])"));
  ASSERT_EQ(doc["entries"].size(), 2u);
  EXPECT_TRUE(doc["totals"].is_object());
  EXPECT_FALSE(doc.contains("log"));
}

TEST(JsonDocument, AnEntryHoldsEveryFieldOfItsRecord) {
  // The entry is compared as a whole, so a member added, dropped or renamed in the writer fails
  // here and needs this text changed with it. The record's second node is 0, which is what makes
  // its "dead_net" true. The raw texts are those of the record without their newlines.
  const json e = first_entry(sample_entry());
  const json expected = json::parse(R"({
    "log": 0, "number": 1, "timestamp": "1996-11-05T02:10:05", "failed": false,
    "direction": "to", "node": 1, "network": "HarborNet",
    "date": "11/05/96", "time": "02:10:05", "connection": "CONNECT 14400/ARQ/V32",
    "protocol": "Zmodem", "sent_k": 45, "received_k": 212, "not_tallied": [],
    "compression_percent": 38, "total_messages": 96, "total_size_k": 170,
    "local_messages": 12, "local_size_k": 14,
    "nodes": [{"node": 40000, "dead_net": false, "messages": 22, "size_k": 41},
              {"node": 0, "dead_net": true, "messages": 2, "size_k": 4}],
    "files": [{"kind": "received", "text": "Got NEWS1105.ZIP", "raw": "Got NEWS1105.ZIP",
               "fields": {"word": "Got", "name": "NEWS1105", "extension": "ZIP"}}],
    "errors": [{"kind": "unknown_subtype", "text": "Unknown Subtype 77 from @1034",
                "raw": "-1/77/1034", "fields": {"subtype": 77, "node": 1034}, "from": "message"},
               {"kind": "plain", "text": "Connection Failure", "raw": "Connection Failure",
                "fields": {}, "from": "connection"}],
    "duplicate_subtypes": [2100],
    "sub_requests": [
      {"kind": "not_hosted",
       "text": "Sub Type 3000 - @220tried to add/drop, but you don't host this sub!",
       "raw": "4/3000/220", "fields": {"subtype": 3000, "node": 220}, "response": false},
      {"kind": "subscribed", "text": "Sub Type 4800 - Successfully subscribed to sub.",
       "raw": "-0/4800", "fields": {"subtype": 4800}, "response": true}]
  })");
  EXPECT_EQ(e, expected) << e.dump(2);
}

// A field's text trimmed of blanks: all digits a number, else a text, and
// nothing left null.
TEST(JsonDocument, FieldsAreTyped) {
  // Leading zeros are dropped because JSON does not allow them in a number: "0017" gives 17 and
  // "000" gives 0. A sign is no digit, so "-3" stays a text. The number of 30 digits must come out
  // digit for digit, which a conversion through a 64-bit integer could not do.
  const std::pair<std::string, std::string> cases[] = {
      {"17 ", "17"},          {"0017", "17"},        {"0", "0"},
      {"000", "0"},           {" 5\n", "5"},         {"", "null"},
      {"  ", "null"},         {"\n", "null"},        {"DE27.EXE", "\"DE27.EXE\""},
      {"12a", "\"12a\""},     {"-3", "\"-3\""},      {"1 2", "\"1 2\""},
      {" a b ", "\"a b\""},   {"\x01", "\"\xe2\x98\xba\""},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
  };
  // One JsonText serves all the cases; start() has to clear what the case before left, or the
  // texts would run together.
  kestravo::JsonText json;
  for (const auto& [text, written] : cases) {
    json.start();
    json.typed_text(text);
    EXPECT_EQ(json.text(), written) << '"' << text << '"';
  }
}

// A header's date and time as ISO 8601, or null when either is not real.
TEST(JsonDocument, TimestampFromTheHeadersDateAndTime) {
  struct Case {
    const char *date, *time;
    // Held as json, so that nullptr in the table compares as a JSON null.
    json timestamp;
  };
  // Years of two digits from 80 up belong to the 1900s and those below to the 2000s: 80 gives 1980
  // and 79 gives 2079. So 02/29/00 is a real day, 2000 being a leap year, and 02/29/97 is not. The
  // later rows each break one thing, such as a range, a separator or a digit, and a single fault
  // in either text makes the timestamp null.
  const Case cases[] = {
      {"11/05/96", "02:10:05", "1996-11-05T02:10:05"},
      {"01/01/80", "00:00:00", "1980-01-01T00:00:00"},
      {"12/31/79", "23:59:59", "2079-12-31T23:59:59"},
      {"02/29/00", "12:00:00", "2000-02-29T12:00:00"},
      {"02/29/96", "12:00:00", "1996-02-29T12:00:00"},
      {"02/29/97", "12:00:00", nullptr},
      {"02/30/96", "12:00:00", nullptr},
      {"13/01/96", "12:00:00", nullptr},
      {"00/10/96", "12:00:00", nullptr},
      {"11/00/96", "12:00:00", nullptr},
      {"11/05/96", "24:00:00", nullptr},
      {"11/05/96", "23:60:00", nullptr},
      {"11/05/96", "23:59:60", nullptr},
      {"11-05-96", "02:10:05", nullptr},
      {"11/05/96", "02.10.05", nullptr},
      {" 1/05/96", "02:10:05", nullptr},
      {"", "", nullptr},
      {"11/05/9", "02:10:05", nullptr},
  };
  for (const Case& c : cases) {
    kestravo::net_struct e = sample_entry();
    kestravo::copy_text(e.date, c.date);
    kestravo::copy_text(e.time, c.time);
    EXPECT_EQ(first_entry(e)["timestamp"], c.timestamp) << c.date << " " << c.time;
  }
}

TEST(JsonDocument, ACallThatNeverConnectedFailed) {
  kestravo::net_struct e = sample_entry();
  EXPECT_EQ(first_entry(e)["failed"], false);
  // Only the flag changes here and the connection text stays, which shows that "failed" follows
  // the flag.
  e.connected = false;
  EXPECT_EQ(first_entry(e)["failed"], true);
  // A connection line that said "Connected" without a text still connected.
  e.connected = true;
  e.connstr[0] = '\0';
  EXPECT_EQ(first_entry(e)["failed"], false);
}

TEST(JsonDocument, AnAmountNotTalliedIsNullAndListed) {
  struct Case {
    int sent, rcvd;
    json sent_k, received_k, not_tallied;
  };
  // A negative amount here stands for the mark (-1 beside its flag).
  const Case cases[] = {
      {-1, 5, nullptr, 5, {"sent_k"}},
      {3, -1, 3, nullptr, {"received_k"}},
      {-1, -1, nullptr, nullptr, {"sent_k", "received_k"}},
      {0, 0, 0, 0, json::array()},
  };
  for (const Case& c : cases) {
    kestravo::net_struct e = sample_entry();
    e.sent = static_cast<std::int16_t>(c.sent);
    e.rcvd = static_cast<std::int16_t>(c.rcvd);
    // The flag is what marks an amount as not tallied; -1 without it is written as the number -1.
    // Both are set here, as in a record with the mark.
    e.sent_not_tallied = c.sent < 0;
    e.rcvd_not_tallied = c.rcvd < 0;
    const json got = first_entry(e);
    EXPECT_EQ(got["sent_k"], c.sent_k) << c.sent << " " << c.rcvd;
    EXPECT_EQ(got["received_k"], c.received_k) << c.sent << " " << c.rcvd;
    EXPECT_EQ(got["not_tallied"], c.not_tallied) << c.sent << " " << c.rcvd;
  }
}

TEST(JsonDocument, DirectionByTheHeadersCharacter) {
  const std::pair<unsigned char, json> cases[] = {
      {'T', "to"}, {'t', "to"}, {'F', "from"}, {'f', "from"}, {0, nullptr}, {'X', nullptr}};
  for (const auto& [tofrom, direction] : cases) {
    kestravo::net_struct e = sample_entry();
    e.tofrom = tofrom;
    // The character is printed as a number, since one of the cases is a zero byte.
    EXPECT_EQ(first_entry(e)["direction"], direction) << int(tofrom);
  }
}

TEST(JsonDocument, TotalsSumAllEntriesAndSayWhatDidNotFit) {
  std::vector<kestravo::net_struct> entries(4, sample_entry());
  entries[1].sent = -1;  // lowers the sum by one, as on the totals screen
  // Only the count is raised, so the files after the first are empty texts. They still take up
  // places: the four lists together hold 25 more than kMaxTotalFiles, and "not_shown" must say so.
  for (auto& e : entries) e.filesgot = kestravo::kMaxFiles;
  const json t = json::parse(document(entries))["totals"];
  // Three entries of 45 and one of -1 give 134.
  EXPECT_EQ(t["sent_k"], 3 * 45 - 1);
  EXPECT_EQ(t["received_k"], 4 * 212);
  // Entries for the same node are added together: 4 * 22 = 88 messages and 4 * 41 = 164 k for node
  // 40000.
  EXPECT_EQ(t["nodes"], json::parse(R"([{"node":40000,"dead_net":false,"messages":88,"size_k":164},
                                        {"node":0,"dead_net":true,"messages":8,"size_k":16}])"));
  EXPECT_EQ(t["files"].size(), static_cast<std::size_t>(kestravo::kMaxTotalFiles));
  // Errors are listed each time they occur, 4 * 2 = 8, while the duplicate subtype 2100, found in
  // all four entries, is listed once.
  EXPECT_EQ(t["errors"].size(), 8u);
  EXPECT_EQ(t["duplicate_subtypes"], json::array({2100}));
  EXPECT_EQ(t["not_shown"], json::parse(R"({"nodes":0,"files":25,"errors":0,
                                            "duplicate_subtypes":0,"sub_requests":0})"));
  // The totals' list reads as the totals screen does: a blank before "tried".
  EXPECT_EQ(t["sub_requests"][0]["text"],
            "Sub Type 3000 - @220 tried to add/drop, but you don't host this sub!");
}

// Each list of an entry holds what its count says, up to the capacity of its
// own array and never another's: a count above it lists the capacity.
TEST(JsonDocument, EachListHoldsItsCountWithinItsOwnCapacity) {
  struct Case {
    const char* list;
    // A pointer to member lets one loop set the count of any of the five lists.
    std::int16_t kestravo::net_struct::*count;
    int capacity;
  };
  const Case cases[] = {
      {"nodes", &kestravo::net_struct::numnodes, kestravo::kMaxNodes},
      {"files", &kestravo::net_struct::filesgot, kestravo::kMaxFiles},
      {"errors", &kestravo::net_struct::errorsgot, kestravo::kMaxErrors},
      {"duplicate_subtypes", &kestravo::net_struct::dupesgot, kestravo::kMaxDupes},
      {"sub_requests", &kestravo::net_struct::subsgot, kestravo::kMaxSubreqs},
  };
  for (const Case& c : cases) {
    // The counts go around the capacity of the list under test, then to values far outside it. A
    // negative count must give an empty list: -3 is clamped to 0.
    for (int count : {0, 1, c.capacity - 1, c.capacity, c.capacity + 1, 30, 1000, -3}) {
      kestravo::net_struct e = sample_entry();
      e.*c.count = static_cast<std::int16_t>(count);
      const std::size_t expected = static_cast<std::size_t>(std::clamp(count, 0, c.capacity));
      EXPECT_EQ(first_entry(e)[c.list].size(), expected) << c.list << " " << count;
    }
  }
  // The totals' lists by their own capacities too.
  auto totals = std::make_unique<kestravo::total_struct>();
  // The counts are set by hand and written without the accumulator, so that the writer's own
  // limits are tested. All 30 errors are listed, while the sub requests and files come out at
  // their capacities.
  totals->errorsgot = 30;
  totals->subsgot = 600;
  totals->filesgot = 76;
  kestravo::JsonText text;
  kestravo::write_totals_json(text, *totals);
  const json t = json::parse(text.text());
  EXPECT_EQ(t["errors"].size(), 30u);
  EXPECT_EQ(t["sub_requests"].size(), static_cast<std::size_t>(kestravo::kMaxTotalSubreqs));
  EXPECT_EQ(t["files"].size(), static_cast<std::size_t>(kestravo::kMaxTotalFiles));
}

// The entries selected are written and summed, and the document says which.
TEST(JsonDocument, TheSelectionIsWrittenSummedAndNamed) {
  // The second and fourth records go to node 220, the first and third stay with node 1.
  std::vector<kestravo::net_struct> entries(4, sample_entry());
  entries[1].node = 220;
  entries[3].node = 220;
  entries[3].sent = 7;
  kestravo::Selection selection;
  selection.node = 220;
  const json doc = json::parse(document(entries, selection));
  ASSERT_EQ(doc["entries"].size(), 2u);
  // The number is the entry's place in the log, counted from 1, and not its place in the result.
  EXPECT_EQ(doc["entries"][0]["number"], 2);
  EXPECT_EQ(doc["entries"][1]["number"], 4);
  EXPECT_EQ(doc["totals"]["sent_k"], 45 + 7);
  EXPECT_EQ(doc["selection"]["node"], 220);
  EXPECT_EQ(doc["logs"][0]["entries"], 4);
  EXPECT_EQ(doc["logs"][0]["selected"], 2);

  // The selection is cleared first; node 220 would otherwise still apply and shut out the third
  // record, which has node 1.
  selection = {};
  selection.entry = 3;
  // Midnight of the sample's own day: its call at 02:10:05 is later, so the record passes.
  selection.since = kestravo::CallTime{1996, 11, 5, 0, 0, 0};
  const json one = json::parse(document(entries, selection));
  ASSERT_EQ(one["entries"].size(), 1u);
  EXPECT_EQ(one["entries"][0]["number"], 3);
  EXPECT_EQ(one["totals"]["sent_k"], 45);
  EXPECT_EQ(one["selection"]["entry"], 3);
  EXPECT_EQ(one["selection"]["since"], "1996-11-05T00:00:00");

  // The conditions hold together: entry 3 is still asked for, but its node is 1 and not 9.
  selection.node = 9;  // nothing: an empty result
  const json none = json::parse(document(entries, selection));
  EXPECT_EQ(none["entries"], json::array());
  EXPECT_EQ(none["totals"]["sent_k"], 0);
}

// Each line is one entry of the document, with the layout's version and the
// log's file besides, and nothing else is written.
TEST(JsonLines, OneLineForEachEntryOfTheDocument) {
  std::vector<kestravo::net_struct> entries(5, sample_entry());
  // Nodes 0 to 4, one for each entry, so that a selection by node takes a single one.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].node = static_cast<std::uint16_t>(i);
  entries[2].connected = false;
  kestravo::copy_text(entries[3].date, "99/99/99");
  // The braces fill the members in order, so a change in the order of Selection's members changes
  // what is asked for. The third is the node: 3 is the entry whose date is not a real one.
  for (const kestravo::Selection& selection :
       {kestravo::Selection{}, kestravo::Selection{std::nullopt, std::nullopt, 3, false, false, 0}}) {
    const json doc = json::parse(document(entries, selection));
    std::istringstream lines(json_lines(entries, selection));
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
      json entry = json::parse(line);
      EXPECT_EQ(entry["version"], 2);
      EXPECT_EQ(entry["file"], "NETDAT0.LOG");
      // The two members that only a line has are taken out, so that the rest can be compared with
      // the document's entry as a whole.
      entry.erase("version");
      entry.erase("file");
      // The index is checked first, because on a const json an index past the end of an array is
      // undefined behaviour.
      ASSERT_LT(n, doc["entries"].size());
      EXPECT_EQ(entry, doc["entries"][n]);
    }
    // The loop alone would not notice lines missing at the end; the count does.
    EXPECT_EQ(n, doc["entries"].size());
  }
  EXPECT_EQ(json_lines({}), "");
}

TEST(JsonDocument, ALogWithoutEntries) {
  const json doc = json::parse(document({}));
  EXPECT_EQ(doc["logs"][0]["entries"], 0);
  // A list without members is an empty array and not null, so a reader can go through it without a
  // special case.
  EXPECT_EQ(doc["entries"], json::array());
  EXPECT_EQ(doc["totals"]["sent_k"], 0);
  EXPECT_EQ(doc["totals"]["nodes"], json::array());
}

// Every byte a log can bring into a text, in every text of the record.
TEST(JsonDocument, HostileBytesGiveAValidDocumentOfGlyphs) {
  // The literal is broken after \x9b because a hex escape would take the 1 that follows as another
  // digit. The quotes and the backslash need escaping in JSON, and %n and %s would show if a text
  // were ever used as a format.
  std::string hostile = "\x1b[2J\x9b" "1m\x07\x08\t\r\x01\x06G\x7f\x1a" "%n%s\"\\\"";
  // Every seventh byte from 0x80 to 0xFE, 19 in all, which makes the text 23 + 19 = 42 bytes long.
  for (int b = 0x80; b <= 0xFF; b += 7) hostile += static_cast<char>(b);
  kestravo::net_struct e = sample_entry();
  kestravo::copy_text(e.network, hostile.c_str());
  kestravo::copy_text(e.connstr, hostile.c_str());
  kestravo::copy_text(e.used, hostile.c_str());
  kestravo::copy_text(e.date, hostile.c_str());
  kestravo::copy_text(e.gotfile[0], hostile.c_str());
  kestravo::copy_text(e.errormsg[0], ("-4/" + hostile).c_str());
  kestravo::copy_text(e.errormsg[1], hostile.c_str());
  kestravo::copy_text(e.subreqs[0], ("1/" + hostile + "/" + hostile).c_str());
  const std::string text = document({e});

  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // The last byte is left out, being the newline just checked. No other byte may lie below 0x20,
  // so the document is a single line.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    ASSERT_GE(static_cast<unsigned char>(text[i]), 0x20) << "at " << i;
  const json doc = json::parse(text);  // throws on invalid UTF-8 or a broken document
  const json& got = doc["entries"][0];
  EXPECT_EQ(got["timestamp"], nullptr);
  // Each field keeps what fits into it: the text of 42 bytes is cut to 20 here and to 8 in the
  // date, while the longer fields hold all of it. The 77 is the 80 of an error line less the three
  // bytes of "-4/".
  EXPECT_EQ(got["network"], glyphs_of(hostile.substr(0, 20)));
  EXPECT_EQ(got["connection"], glyphs_of(hostile.substr(0, 50)));
  EXPECT_EQ(got["date"], glyphs_of(hostile.substr(0, 8)));
  EXPECT_EQ(got["errors"][0]["fields"]["type"], glyphs_of(hostile.substr(0, 77)));
  EXPECT_EQ(got["errors"][1]["raw"], glyphs_of(hostile.substr(0, 80)));
  EXPECT_EQ(got["errors"][1]["kind"], "plain");
}

// A document of many chunks: every entry whole and in its place.
TEST(JsonDocument, ALongLogIsOneWholeDocument) {
  std::vector<kestravo::net_struct> entries(3000, sample_entry());
  // The greatest node is 2999 * 7 = 20993, which fits into 16 bits, so each node can be compared
  // with i * 7 below.
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i].node = static_cast<std::uint16_t>(i * 7);
  const std::string text = document(entries);
  // The limit is 2621440 bytes, about 874 for each entry. A shorter layout could fall below it,
  // and then more entries are needed.
  ASSERT_GT(text.size(), 40u * 64 * 1024);
  const json doc = json::parse(text);
  ASSERT_EQ(doc["entries"].size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(doc["entries"][i]["number"], i + 1);
    ASSERT_EQ(doc["entries"][i]["node"], i * 7);
  }
}

// The kinds are written as they are, as the member names are: each must be
// a name JSON takes without escaping.
TEST(JsonDocument, KindsNeedNoEscaping) {
  std::vector<std::string> names;
  // The loops rely on the kinds running from 0 without gaps to the one named as the end. A kind
  // added after that one is tested only when the end is moved.
  for (int k = 0; k <= static_cast<int>(kestravo::ErrorKind::unknown_code); ++k)
    names.push_back(kestravo::kind_name(static_cast<kestravo::ErrorKind>(k)));
  for (int k = 0; k <= static_cast<int>(kestravo::SubrequestKind::unknown_response); ++k)
    names.push_back(kestravo::kind_name(static_cast<kestravo::SubrequestKind>(k)));
  for (int k = 0; k <= static_cast<int>(kestravo::FileKind::received); ++k)
    names.push_back(kestravo::kind_name(static_cast<kestravo::FileKind>(k)));
  for (const std::string& name : names) {
    EXPECT_FALSE(name.empty());
    // Digits and capitals fail too, which is stricter than JSON asks.
    for (char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << name;
  }
}

TEST(JsonDocument, ALineEndIsNoCharacterOfAText) {
  kestravo::net_struct e = sample_entry();
  // The raw text loses its newline but keeps the code X, while the message and its field have the
  // program's name, DEX.EXE.
  kestravo::copy_text(e.errormsg[0], "-2/X\n");
  const json error = json::parse(document({e}))["entries"][0]["errors"][0];
  EXPECT_EQ(error["raw"], "-2/X");
  EXPECT_EQ(error["text"], "Couldn't run DEX.EXE");
  EXPECT_EQ(error["fields"]["program"], "DEX.EXE");
  EXPECT_EQ(error["from"], "message");
}

}  // namespace
