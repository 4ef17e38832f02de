// SPDX-License-Identifier: MIT
#include "export/json_stream.h"

#include "export/export_text.h"

namespace kestravo {

// text_bytes_ and number_value_ point into text_ and number_, so those two may change their
// contents but never their type.
JsonStream::JsonStream(std::FILE* out)
    : output_(std::make_shared<ChunkedOutput>(out)),
      out_(*output_),
      serializer_(output_, ' ', nlohmann::json::error_handler_t::strict),
      text_(nlohmann::json::value_t::string),
      text_bytes_(text_.get_ptr<std::string*>()),
      number_(nlohmann::json::value_t::number_integer),
      number_value_(number_.get_ptr<std::int64_t*>()) {}

JsonStream& JsonStream::escaped_key(std::string_view name) {
  separate();
  new_text().assign(name);
  serializer_.dump(text_, false, false, 0);
  out_.put(':');
  after_key_ = true;
  return *this;
}

std::string& JsonStream::new_text() {
  text_bytes_->clear();
  return *text_bytes_;
}

void JsonStream::write_text() { value(text_); }

void JsonStream::log_text(std::string_view bytes) {
  append_glyph_text(new_text(), bytes, platform::GlyphSet::kUtf8);
  write_text();
}

void JsonStream::value(const nlohmann::json& v) {
  separate();
  // The serializer writes into the same buffer as out_, which keeps values and layout in order.
  serializer_.dump(v, false, false, 0);
  need_comma_ = true;
}

// Must be the last call: the output isn't flushed on destruction, so up to 64 KiB would be lost.
void JsonStream::finish() {
  out_.put('\n');
  out_.flush();
}

}  // namespace kestravo
