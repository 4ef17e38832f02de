// SPDX-License-Identifier: MIT
// The JSON objects of an entry and of the totals, each written whole into
// a JsonText of its own, so that entries can be written apart and joined
// in order. Their members are given in docs/json.md and
// docs/kestravo-log.schema.json.
#pragma once

#include <string>
#include <string_view>

#include "export/json_text.h"
#include "export/log_writer.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// The version of the layout: raised whenever a member changes its meaning
// or goes.
constexpr int kJsonVersion = 2;

// How an entry stands: in the document's list of entries, or as a line of
// its own, which also names the layout's version and the log's file.
enum class EntryForm { in_document, line };

// Entry `number` of `log` as one object; a `revision` above 0 (an entry
// written again, as it now stands) is named after its number.
void write_entry_json(JsonText& json, const LogInfo& log, int number, const net_struct& entry,
                      EntryForm form, int revision = 0);

// The same object in two pieces, so that its number can be put in once
// known (entry_part.h): the head, the same for every entry of a log, up to
// the number (`{"log":0,"number":`), and the members after it
// (`,"timestamp":...}`), appended to `out`.
std::string entry_json_head(const LogInfo& log, EntryForm form);
void append_entry_json_tail(JsonText& json, const net_struct& entry, std::string& out);

// The totals as one object.
void write_totals_json(JsonText& json, const total_struct& totals);

}  // namespace kestravo
