// SPDX-License-Identifier: MIT
// A JSON document written as it is met, handed on in large chunks. The
// layout is written here: brackets, separators and the names of the layout
// (member names, kinds, directions), which are identifiers JSON takes as
// they are. Every other value, texts and numbers, and every member name
// another layer gives, goes through the JSON library's own serializer, so
// all escaping stays the library's. Texts of a log are given as their bytes
// and written as glyphs. One serializer and one value of each type are kept
// for the whole document: writing a value builds no tree and, once the text
// has grown, allocates nothing.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "export/chunked_output.h"

namespace kestravo {

class JsonStream {
 public:
  explicit JsonStream(std::FILE* out);
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;

  // The layout, written often enough to be written here in line.
  void open_object() { open('{'); }
  void close_object() { close('}'); }
  void open_array() { open('['); }
  void close_array() { close(']'); }

  // The next member of the open object: a name of the layout, or a name
  // from elsewhere (escaped).
  JsonStream& key(std::string_view name) {
    separate();
    put_name(name);
    out_.put(':');
    after_key_ = true;
    return *this;
  }
  JsonStream& escaped_key(std::string_view name);

  // A name of the layout as a value: a kind, a direction, a member named.
  void name(std::string_view name) {
    separate();
    put_name(name);
    need_comma_ = true;
  }

  // The glyphs of a log's bytes, line ends left out.
  void log_text(std::string_view bytes);
  // A text put together piece by piece: new_text() is the text, emptied, to
  // append the glyphs to; write_text() writes it.
  std::string& new_text();
  void write_text();

  // Every number of the document is an integer well within 64 bits.
  template <class Integer>
  void number(Integer n) {
    *number_value_ = static_cast<std::int64_t>(n);
    value(number_);
  }
  void flag(bool on) { value(on ? true_ : false_); }
  void null() { value(null_); }

  // The closing line end, and everything handed on.
  void finish();

 private:
  // A name of the layout: ASCII letters, digits, "_" and "-", nothing JSON
  // escapes.
  void put_name(std::string_view name) {
    out_.put('"');
    out_.put(name.data(), name.size());
    out_.put('"');
  }
  // The comma before an item, unless it is the first of its container or
  // the value of a member.
  void separate() {
    if (after_key_)
      after_key_ = false;
    else if (need_comma_)
      out_.put(',');
  }
  void open(char bracket) {
    separate();
    out_.put(bracket);
    need_comma_ = false;
  }
  void close(char bracket) {
    out_.put(bracket);
    need_comma_ = true;
  }
  void value(const nlohmann::json& v);

  std::shared_ptr<ChunkedOutput> output_;  // shared with the serializer
  ChunkedOutput& out_;
  nlohmann::detail::serializer<nlohmann::json> serializer_;
  // The values written, kept for the whole document and changed in place.
  nlohmann::json text_;
  std::string* text_bytes_;  // the string text_ holds
  nlohmann::json number_;
  std::int64_t* number_value_;  // the integer number_ holds
  const nlohmann::json true_ = true, false_ = false, null_ = nullptr;
  bool need_comma_ = false;
  bool after_key_ = false;
};

}  // namespace kestravo
