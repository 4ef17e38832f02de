// SPDX-License-Identifier: MIT
#include "screens/coded_text.h"

#include <cstring>
#include <string>

#include "console/console.h"

namespace kestravo {

namespace {

char colour_of(Tone tone) {
  switch (tone) {
    case Tone::label: return 'b';
    case Tone::value: return 'c';
    case Tone::sign: return 'f';
    case Tone::accent: return '3';
  }
  return 'c';
}

// The display text of words first to last - 1: each word after the colour
// escape of its tone. Texts from the log are only ever arguments of prf.
std::string display_text(const Words& words, std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t i = first; i < last && i < words.size(); ++i) {
    text += '\006';
    text += colour_of(words[i].tone);
    text += words[i].text;
  }
  return text;
}

std::string display_text(const Words& words) { return display_text(words, 0, words.size()); }

}  // namespace

void write_file_line(const char* text) {
  const Decoded<FileKind> file = decode_file(text);
  if (file.kind != FileKind::received) {
    prf("   %s\n", display_text(file.words).c_str());
    return;
  }
  // Name, extension and rest go out as three writes: a colour change that a
  // text of the log asks for lasts to the end of its own write.
  prf("    %s", display_text(file.words, 0, 1).c_str());
  prf("%s", display_text(file.words, 1, 3).c_str());
  prf("%s", display_text(file.words, 3, 4).c_str());
  // A text cut to its field lost its line end; the line is ended anyway.
  if (std::strchr(file.words[3].text.c_str(), '\n') == nullptr) nl();
}

void write_error_line(const char* text) {
  const Decoded<ErrorKind> error = decode_error(text);
  if (error.kind == ErrorKind::unknown_code) return;  // an unknown code shows nothing
  const std::string line = "    " + display_text(error.words);
  // A plain text ends its line with its own line end, if it has one.
  if (error.kind == ErrorKind::plain)
    prf("%s", line.c_str());
  else
    prf("%s\n", line.c_str());
}

void write_duplicate_line(std::uint16_t subtype) {
  prf("    %s\n", display_text(duplicate_words(subtype)).c_str());
}

namespace {

void write_subrequest_line(const Decoded<SubrequestKind>& subreq) {
  // An unknown code is its words alone, without the indent of a Sub Type line.
  const std::string line = display_text(subreq.words);
  if (is_unknown(subreq.kind))
    prf("%s\n", line.c_str());
  else
    prf("    %s\n", line.c_str());
}

}  // namespace

void write_request_line(const char* text, RequestWording wording) {
  write_subrequest_line(decode_request(text, wording));
}

void write_response_line(const char* text) { write_subrequest_line(decode_response(text)); }

}  // namespace kestravo
