// SPDX-License-Identifier: MIT
#include "log/coded_text_decoding.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "log/splitter.h"

namespace kestravo {

namespace {

Word label(std::string text) { return {Tone::label, std::move(text)}; }
Word value(std::string text) { return {Tone::value, std::move(text)}; }
Word sign(std::string text) { return {Tone::sign, std::move(text)}; }

// "Sub Type <subtype> - ", which every known request and response starts
// with; the signs may go on with the "@" of the node that follows.
Words sub_type_lead_in(const std::string& subtype, const char* signs = " - ") {
  return {label("Sub Type "), value(subtype), sign(signs)};
}

// The words are taken by value, so a lead-in passed by name is copied and stays as it was for the
// caller.
Words plus(Words words, std::initializer_list<Word> more) {
  words.insert(words.end(), more);
  return words;
}

}  // namespace

CodedText split_coded(const char* text) {
  // Split a copy: the stored text stays as it is.
  std::string copy(text);
  // The splitter gets the copy's writable buffer, so the copy must live until the last piece is
  // taken. The pieces are kept as strings of their own and outlast it.
  Splitter split(copy.data());
  CodedText coded;
  // The calls must stay in this order, as each takes the next piece of the text: the code first,
  // then its two fields.
  coded.code = or_empty(split.next("/"));
  coded.field1 = or_empty(split.next("/"));
  coded.field2 = or_empty(split.next("/"));
  return coded;
}

// Nothing is put between the words, so a space shows only where a word's own text holds it.
std::string joined(const Words& words) {
  std::string text;
  for (const Word& w : words) text += w.text;
  return text;
}

const char* kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::plain: return "plain";
    case ErrorKind::unknown_subtype: return "unknown_subtype";
    case ErrorKind::program_not_run: return "program_not_run";
    case ErrorKind::bad_program: return "bad_program";
    case ErrorKind::unknown_message_type: return "unknown_message_type";
    case ErrorKind::unwanted_netedit: return "unwanted_netedit";
    case ErrorKind::outdated_update: return "outdated_update";
    case ErrorKind::post_not_allowed: return "post_not_allowed";
    case ErrorKind::out_of_memory: return "out_of_memory";
    case ErrorKind::unknown_code: return "unknown_code";
  }
  // Reached only by a value outside the enumerators, since the switch has a case for each of them
  // and no default.
  return "unknown_code";
}

// Only the first two characters count. An empty text is plain, and a lone "-" is unknown_code
// because the terminator is read as its digit. The text must not be null.
ErrorKind error_kind(const char* text) {
  if (text[0] != '-') return ErrorKind::plain;
  switch (text[1]) {
    case '1': return ErrorKind::unknown_subtype;
    case '2': return ErrorKind::program_not_run;
    case '3': return ErrorKind::bad_program;
    case '4': return ErrorKind::unknown_message_type;
    case '5': return ErrorKind::unwanted_netedit;
    case '6': return ErrorKind::outdated_update;
    case '7': return ErrorKind::post_not_allowed;
    case '8': return ErrorKind::out_of_memory;
    default: return ErrorKind::unknown_code;
  }
}

Decoded<ErrorKind> decode_error(const char* text) {
  const ErrorKind kind = error_kind(text);
  // A plain text is shown whole as one value, with no fields, even if it holds slashes.
  if (kind == ErrorKind::plain) return {ErrorKind::plain, {}, {value(text)}};
  // An unknown code gives neither fields nor words, so a caller that shows the words has nothing
  // to show here.
  if (kind == ErrorKind::unknown_code) return {ErrorKind::unknown_code, {}, {}};
  // The kind is already settled from the text itself, so only the two fields of the split are used
  // below; their meaning changes with the kind.
  const CodedText coded = split_coded(text);
  const std::string& first = coded.field1;
  const std::string& second = coded.field2;
  switch (kind) {
    case ErrorKind::unknown_subtype:
      // With fields 5 and 12 the words join to "Unknown Subtype 5 from @12". The fields carry the
      // bare values, without the "@" or the wording.
      return {ErrorKind::unknown_subtype,
              {{"subtype", first}, {"node", second}},
              {label("Unknown Subtype "), value(first + " from "), sign("@"), value(second)}};
    case ErrorKind::program_not_run: {
      // The field is only the middle of the program's name: 3 gives "DE3.EXE", in the field as
      // well as in the words.
      std::string program = "DE" + first + ".EXE";
      return {ErrorKind::program_not_run, {{"program", program}},
              {label("Couldn't run "), value(program)}};
    }
    case ErrorKind::bad_program: {
      std::string program = "DE" + first + ".EXE";
      return {ErrorKind::bad_program, {{"program", program}}, {label("Bad "), value(program)}};
    }
    case ErrorKind::unknown_message_type:
      return {ErrorKind::unknown_message_type,
              {{"type", first}},
              {label("Unknown message type "), value(first)}};
    case ErrorKind::unwanted_netedit: return {ErrorKind::unwanted_netedit, {}, {label("Unwanted Netedit message")}};
    case ErrorKind::outdated_update: return {ErrorKind::outdated_update, {}, {label("Outdated network update")}};
    case ErrorKind::post_not_allowed:
      // Here the node comes first and the sub second, the other way round from unknown_subtype: 12
      // and 5 give "Did not allow @12 to post on 5".
      return {ErrorKind::post_not_allowed,
              {{"node", first}, {"sub", second}},
              {label("Did not allow "), sign("@"), value(first + " to post on "), value(second)}};
    case ErrorKind::out_of_memory:
      return {ErrorKind::out_of_memory,
              {{"type", first}, {"subtype", second}},
              {label("Out of Memory for type "), value(first), sign("/"), value(second)}};
    // Both kinds have returned above; they are named so that the switch covers every kind without
    // a default.
    case ErrorKind::plain:
    case ErrorKind::unknown_code: break;
  }
  return {ErrorKind::unknown_code, {}, {}};
}

const char* kind_name(SubrequestKind kind) {
  switch (kind) {
    case SubrequestKind::not_requestable: return "not_requestable";
    case SubrequestKind::added: return "added";
    case SubrequestKind::removed: return "removed";
    case SubrequestKind::already_subscribed: return "already_subscribed";
    case SubrequestKind::not_hosted: return "not_hosted";
    case SubrequestKind::unknown_request: return "unknown_request";
    case SubrequestKind::subscribed: return "subscribed";
    case SubrequestKind::unsubscribed: return "unsubscribed";
    case SubrequestKind::unknown_response: return "unknown_response";
  }
  return "unknown_request";
}

// The same leading minus that marks a coded error marks a response here, so a text must go to the
// decoder of its own sort.
bool is_response(const char* subreq) { return subreq[0] == '-'; }

bool is_unknown(SubrequestKind kind) {
  return kind == SubrequestKind::unknown_request || kind == SubrequestKind::unknown_response;
}

Decoded<SubrequestKind> decode_request(const char* text, RequestWording wording) {
  const CodedText coded = split_coded(text);
  // The node is cut to kRequestNodeChars once, here, so the field and the words show the same
  // text. An empty field stays empty.
  const std::string node = coded.field2.substr(0, kRequestNodeChars);
  Fields fields{{"subtype", coded.field1}, {"node", node}};
  const Words lead_in = sub_type_lead_in(coded.field1);
  // Used where the node follows the lead-in directly: the "@" then joins the sign before it. Where
  // a label such as "Added " comes between, the "@" is a sign of its own.
  const Words lead_in_at = sub_type_lead_in(coded.field1, " - @");
  // Only the first character decides, so "12" would count as 1. An empty code gives the terminator
  // and falls to the default.
  switch (coded.code.c_str()[0]) {
    case '0':
      // "REQ" is a word apart only to carry the accent tone; with the label after it, it reads
      // "REQuestable!".
      return {SubrequestKind::not_requestable, fields,
              plus(lead_in_at, {value(node),
                             label("Tried to subscribe, but this sub is not "),
                             {Tone::accent, "REQ"}, label("uestable!")})};
    case '1':
      return {SubrequestKind::added, fields,
              plus(lead_in, {label("Added "), sign("@"), value(node), label("as a subscriber.")})};
    case '2':
      return {SubrequestKind::removed, fields,
              plus(lead_in, {label("Removed "), sign("@"), value(node), label("from sub.")})};
    case '3':
      return {SubrequestKind::already_subscribed, fields,
              plus(lead_in_at, {value(node), label("tried to re-subscribe!")})};
    case '4': {
      // The one request whose text depends on the wording: every wording but entry puts a space
      // before "tried".
      const char* tried = wording == RequestWording::entry ? "tried" : " tried";
      return {SubrequestKind::not_hosted, fields,
              plus(lead_in_at, {value(node),
                             label(std::string(tried) +
                                   " to add/drop, but you don't host this sub!")})};
    }
    // The fields still hold the subtype and node, though the words name neither.
    default: return {SubrequestKind::unknown_request, fields, {value("Unknown Request Type")}};
  }
}

Decoded<SubrequestKind> decode_response(const char* text) {
  const CodedText coded = split_coded(text);
  // The digit stands behind the minus, so "-0" is read at index 1. A code shorter than two
  // characters becomes '\0', which matches no known response.
  const char code = coded.code.size() >= 2 ? coded.code[1] : '\0';
  // A response reports only its subtype; a second field in the text is ignored.
  Fields fields{{"subtype", coded.field1}};
  const Words lead_in = sub_type_lead_in(coded.field1);
  if (code == '0')
    return {SubrequestKind::subscribed, fields,
            plus(lead_in, {label("Successfully subscribed to sub.")})};
  if (code == '1')
    return {SubrequestKind::unsubscribed, fields,
            plus(lead_in, {label("Was un-subscribed from sub.")})};
  return {SubrequestKind::unknown_response, fields, {value("Unknown Response Type")}};
}

// The wording matters to requests alone; responses read the same everywhere.
Decoded<SubrequestKind> decode_subrequest(const char* text, RequestWording wording) {
  return is_response(text) ? decode_response(text) : decode_request(text, wording);
}

const char* kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::coordinator_mail: return "coordinator_mail";
    case FileKind::sub_info: return "sub_info";
    case FileKind::received: return "received";
  }
  return "received";
}

Decoded<FileKind> decode_file(const char* text) {
  // Both searches match anywhere in the text and heed case. This one goes first, so a text with
  // both "mail-to" and "Sent" is coordinator mail.
  if (std::strstr(text, "mail-to") != nullptr)
    return {FileKind::coordinator_mail, {}, {label("Got mail from Group or Net Coordinator.")}};
  if (std::strstr(text, "Sent") != nullptr)
    return {FileKind::sub_info, {}, {label("Sent sub info")}};
  // What is left is taken as a word, a file name and an extension, parted by spaces or dots.
  std::string copy(text);
  Splitter split(copy.data());
  std::string word = or_empty(split.next(" ."));
  std::string name = or_empty(split.next(" ."));
  std::string extension = or_empty(split.next(" ."));
  // The space and the dot taken by the split are put back as labels, so "Got", "ABC" and "TXT"
  // join to "Got ABC.TXT". They appear even when the pieces are empty.
  return {FileKind::received,
          {{"word", word}, {"name", name}, {"extension", extension}},
          {label(word + " "), value(name), label("."), value(extension)}};
}

Words duplicate_words(std::uint16_t subtype) {
  return {label("Duplicate Post(s) on subtype "), value(std::to_string(subtype))};
}

}  // namespace kestravo
