// SPDX-License-Identifier: MIT
// What the texts of the detail lists mean: the coded error texts, the
// sub-request texts, the files-received texts and the duplicate posts, each
// decoded into its kind, its named fields and its words. The screens, the
// JSON document and the report all lay out these values, so they read the
// same everywhere.
//
// Stored forms:
//   error text     plain (shown as stored) or "-d/field/field" with d 1 to 8
//   request        "d/subtype/node" with d 0 to 4 (another node's request)
//   response       "-d/subtype" with d 0 to 2 (the answer to this host's request)
// Fields of a coded text are the runs of characters between "/"s; a run of
// several "/" separates two fields, so no field is empty. Texts keep the
// bytes of the log as they are, line ends included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestravo {

// A coded text cut into its code and first two fields. A piece the text
// lacks is the empty text; fields after the second are not kept.
struct CodedText {
  std::string code;
  std::string field1;
  std::string field2;
};
CodedText split_coded(const char* text);

// How a word stands out from the words around it: the fixed wording of a
// message, a value (and the wording that reads with it), the signs between
// values ("@", "/", " - "), and the stressed part of a word.
enum class Tone : unsigned char { label, value, sign, accent };

// A run of text of one tone. A decoded text is its words in order; their
// texts joined are what it says.
struct Word {
  Tone tone;
  std::string text;
};
using Words = std::vector<Word>;

// A named value of a decoded text, as the log gave it.
struct Field {
  const char* name;
  std::string value;
};
using Fields = std::vector<Field>;

template <class Kind>
struct Decoded {
  Kind kind;
  Fields fields;
  Words words;
};

// The words of a decoded text joined, without their tones.
std::string joined(const Words& words);

enum class ErrorKind {
  plain,                 // a text from a connection line, shown as stored
  unknown_subtype,       // -1: subtype, node
  program_not_run,       // -2: program
  bad_program,           // -3: program
  unknown_message_type,  // -4: type
  unwanted_netedit,      // -5
  outdated_update,       // -6
  post_not_allowed,      // -7: node, sub
  out_of_memory,         // -8: type, subtype
  unknown_code,          // any other code: no words at all
};
const char* kind_name(ErrorKind kind);

// The kind is chosen by the text's first two characters ("-" and the code
// digit); the fields are those of split_coded.
Decoded<ErrorKind> decode_error(const char* text);
// The kind alone, as decode_error finds it: from the text's first bytes.
ErrorKind error_kind(const char* text);

// The node of a request is cut to this many characters.
constexpr std::size_t kRequestNodeChars = 9;

enum class SubrequestKind {
  not_requestable,     // 0: subtype, node
  added,               // 1
  removed,             // 2
  already_subscribed,  // 3
  not_hosted,          // 4
  unknown_request,     // any other request code: subtype, node
  subscribed,          // -0: subtype
  unsubscribed,        // -1
  unknown_response,    // any other response code: subtype
};
const char* kind_name(SubrequestKind kind);

// True for a response text (one that begins with "-"), false for a request.
bool is_response(const char* subreq);

// The two wordings of a code 4 request: the entry's list joins "tried" to
// the node, the totals' list puts a blank between them.
enum class RequestWording { entry, totals };

// A request, by the first character of its code; the words of an unknown
// code are "Unknown Request Type" alone.
Decoded<SubrequestKind> decode_request(const char* text, RequestWording wording);
// A response, by the second character of its code; the words of an unknown
// code are "Unknown Response Type" alone.
Decoded<SubrequestKind> decode_response(const char* text);
// Either of the two, as the text's first character says.
Decoded<SubrequestKind> decode_subrequest(const char* text, RequestWording wording);
// True for the kinds whose words stand alone, without the Sub Type lead-in.
bool is_unknown(SubrequestKind kind);

enum class FileKind {
  coordinator_mail,  // the text holds "mail-to"
  sub_info,          // the text holds "Sent"
  received,          // any other: word, name, extension
};
const char* kind_name(FileKind kind);

// A received file's words are its first three tokens (cut at blanks and
// dots): the word before the file ("Got"), its name and its extension;
// tokens after the third are not kept.
Decoded<FileKind> decode_file(const char* text);

// The words of the line of one duplicate-post subtype.
Words duplicate_words(std::uint16_t subtype);

}  // namespace kestravo
