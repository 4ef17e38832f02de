// SPDX-License-Identifier: MIT
// One JSON value (an entry's object, the totals, a list of the logs)
// written by the JSON library's streaming writer into a buffer of its own,
// so that each value stands apart: values written apart, in any order or
// on other threads, join into a document in the order they are handed on.
// All escaping is the library's. Texts of a log are given as their bytes
// and written as the glyphs of the screen (see export_text.h).
#pragma once

// The writer's scan for the bytes a text needs escaped goes 16 at a time.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kestravo {

class JsonText {
 public:
  JsonText() : writer_(buffer_) {}
  JsonText(const JsonText&) = delete;
  JsonText& operator=(const JsonText&) = delete;

  // Empties the buffer for the next value.
  void start() {
    buffer_.Clear();
    writer_.Reset(buffer_);
  }
  // The value written since start().
  std::string_view text() const { return {buffer_.GetString(), buffer_.GetSize()}; }

  void open_object() { writer_.StartObject(); }
  void close_object() { writer_.EndObject(); }
  void open_array() { writer_.StartArray(); }
  void close_array() { writer_.EndArray(); }

  // The next member of the open object. Its name is one of the layout's
  // (ASCII letters, digits and '_', nothing JSON escapes), so it goes in as
  // it is, quoted, where the writer puts a member's name.
  JsonText& key(std::string_view name) {
    raw(name, rapidjson::kStringType, '"');
    return *this;
  }
  // A text of the program's own (ASCII or UTF-8).
  void text(std::string_view utf8) {
    writer_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  }
  // The glyphs of a log's bytes, line ends left out.
  void log_text(std::string_view bytes);
  // A value the log gave as text: a number when, trimmed of blanks and line
  // ends, it is all digits; else its trimmed text; null when nothing is left.
  void typed_text(std::string_view bytes);

  void number(std::int64_t n) { writer_.Int64(n); }
  void flag(bool on) { writer_.Bool(on); }
  void null() { writer_.Null(); }

 private:
  // Bytes that need no escaping as one value of `type`, between two
  // `quote`s unless it is 0: the writer places the separator before the
  // value (an empty raw value), and the bytes are copied in at once.
  void raw(std::string_view bytes, rapidjson::Type type, char quote) {
    writer_.RawValue("", 0, type);
    const std::size_t quotes = quote != 0 ? 2 : 0;
    char* at = buffer_.Push(bytes.size() + quotes);
    if (quotes != 0) *at++ = quote;
    std::memcpy(at, bytes.data(), bytes.size());
    if (quotes != 0) at[bytes.size()] = quote;
  }

  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
  std::string glyphs_;  // kept from text to text, so it seldom grows
};

}  // namespace kestravo
