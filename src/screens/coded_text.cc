#include "screens/coded_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

// A formatted text of any length; composed lines have no limit of their own.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

// The Sub Type lead-in that starts every decoded request and response line.
std::string sub_type_lead_in(const std::string& subtype) {
  return formatted("    \006bSub Type \006c%s\006f - ", subtype.c_str());
}

}  // namespace

CodedText split_coded(const char* text) {
  // Split a copy: the stored text stays as it is.
  std::string copy(text);
  Splitter split(copy.data());
  CodedText coded;
  coded.code = or_empty(split.next("/"));
  coded.field1 = or_empty(split.next("/"));
  coded.field2 = or_empty(split.next("/"));
  return coded;
}

bool is_response(const char* subreq) { return subreq[0] == '-'; }

void write_file_line(const char* text) {
  if (std::strstr(text, "mail-to") != nullptr) {
    prf("   \006bGot mail from Group or Net Coordinator.\n");
    return;
  }
  if (std::strstr(text, "Sent") != nullptr) {
    prf("   \006bSent sub info\n");
    return;
  }
  std::string copy(text);
  Splitter split(copy.data());
  const char* name = or_empty(split.next(" ."));
  const char* extension = or_empty(split.next(" ."));
  const char* rest = or_empty(split.next(" ."));
  prf("    \006b%s ", name);
  prf("\006c%s\006b.", extension);
  prf("\006c%s", rest);
  // A text cut to its field lost its line end; the line is ended anyway.
  if (std::strchr(rest, '\n') == nullptr) nl();
}

void write_error_line(const char* text) {
  if (text[0] != '-') {
    // A plain text ends its line with its own line end, if it has one.
    prf("    \006c%s", text);
    return;
  }
  CodedText coded = split_coded(text);
  const char* first = coded.field1.c_str();
  std::string line;
  switch (text[1]) {
    case '1':
      line = formatted("    \006bUnknown Subtype \006c%s from \006f@\006c", first) + coded.field2;
      break;
    case '2': line = formatted("    \006bCouldn't run \006cDE%s.EXE", first); break;
    case '3': line = formatted("    \006bBad \006cDE%s.EXE", first); break;
    case '4': line = formatted("    \006bUnknown message type \006c%s", first); break;
    case '5': prf("    \006bUnwanted Netedit message\n"); return;
    case '6': prf("    \006bOutdated network update\n"); return;
    case '7':
      line = formatted("    \006bDid not allow \006f@\006c%s to post on \006c", first) + coded.field2;
      break;
    case '8':
      line = formatted("    \006bOut of Memory for type \006c%s\006f/\006c", first) + coded.field2;
      break;
    default: return;  // an unknown code shows nothing
  }
  prf("%s\n", line.c_str());
}

void write_duplicate_line(std::uint16_t subtype) {
  prf("    \006bDuplicate Post(s) on subtype \006c%u\n", static_cast<unsigned>(subtype));
}

void write_request_line(const char* text, RequestWording wording) {
  CodedText coded = split_coded(text);
  const std::string node = coded.field2.substr(0, kRequestNodeChars);
  const char* at = node.c_str();
  std::string message;
  switch (coded.code.c_str()[0]) {
    case '0':
      message = formatted("@\006c%s\006bTried to subscribe, but this sub is not \0063REQ\006buestable!\n", at);
      break;
    case '1': message = formatted("\006bAdded \006f@\006c%s\006bas a subscriber.\n", at); break;
    case '2': message = formatted("\006bRemoved \006f@\006c%s\006bfrom sub.\n", at); break;
    case '3': message = formatted("@\006c%s\006btried to re-subscribe!\n", at); break;
    case '4':
      if (wording == RequestWording::entry)
        message = formatted("@\006c%s\006btried to add/drop, ", at) + "but you don't host this sub!\n";
      else
        message = formatted("@\006c%s\006b tried to add/drop, but you don't host this sub!\n", at);
      break;
    default: prf("\006cUnknown Request Type\n"); return;
  }
  prf("%s", (sub_type_lead_in(coded.field1) + message).c_str());
}

void write_response_line(const char* text) {
  CodedText coded = split_coded(text);
  const char code = coded.code.size() >= 2 ? coded.code[1] : '\0';
  const char* message = nullptr;
  if (code == '0') message = "\006bSuccessfully subscribed to sub.\n";
  if (code == '1') message = "\006bWas un-subscribed from sub.\n";
  if (message == nullptr) {
    prf("\006cUnknown Response Type\n");
    return;
  }
  prf("%s", (sub_type_lead_in(coded.field1) + message).c_str());
}

}  // namespace kestravo
