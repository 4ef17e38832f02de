// The coded texts of the error and sub-request lists, and the display lines
// the detail screens make of them and of the files-received texts. The entry
// screens and the totals screens write their lists through these, so both
// decode every prefix the same way.
//
// Stored forms:
//   error text     plain (shown as stored) or "-d/field/field" with d 1 to 8
//   request        "d/subtype/node" with d 0 to 4 (another node's request)
//   response       "-d/subtype" with d 0 to 2 (the answer to this host's request)
// Fields of a coded text are the runs of characters between "/"s; a run of
// several "/" separates two fields, so no field is empty. Texts from the log
// are only ever inserted as arguments, never used as formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestravo {

// A coded text cut into its code and first two fields. A piece the text
// lacks is the empty text; fields after the second are not kept.
struct CodedText {
  std::string code;
  std::string field1;
  std::string field2;
};
CodedText split_coded(const char* text);

// The node field of a request is cut to this many characters.
constexpr std::size_t kRequestNodeChars = 9;

// True for a response text (one that begins with "-"), false for a request.
bool is_response(const char* subreq);

// Writes the line of one files-received text: the coordinator line for a
// text holding "mail-to", the sub-info line for one holding "Sent", else
// its first three tokens (cut at blanks and dots) as name.ext words. The
// line is always ended, by the text's own line end or by one added.
void write_file_line(const char* text);

// Writes the line of one error text: a plain text in colour 12 after four
// blanks, relying on its own line end; a coded text decoded into one line;
// nothing for a coded text whose code is not 1 to 8.
void write_error_line(const char* text);

// Writes the line of one duplicate-post subtype.
void write_duplicate_line(std::uint16_t subtype);

// The two wordings of a code 4 request: the entry screen joins "tried" to
// the node text, the totals screen puts a blank between them.
enum class RequestWording { entry, totals };

// Writes the decoded line of one request text (codes 0 to 4), or
// "Unknown Request Type" for any other code.
void write_request_line(const char* text, RequestWording wording);

// Writes the decoded line of one response text (codes -0 and -1), or
// "Unknown Response Type" for any other code.
void write_response_line(const char* text);

}  // namespace kestravo
