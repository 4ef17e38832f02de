// SPDX-License-Identifier: MIT
// The kind characters of the message section and what a line of each kind
// may store. Looked up once a line, so kept branch-free and inline.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "log/net_struct.h"

namespace kestravo {

// What a message line stores into, by kind character.
enum class MessageStore : unsigned char {
  kNotAMessage,  // the kind ends the message section
  kIgnored,      // 'M', 'R' and the zero byte
  kErrorText,    // '1' to '8'
  kDuplicate,    // '9'
  kFile,         // '+'
  kSubrequest,   // 'S'
};

struct MessageKindTable {
  MessageStore of[256] = {};
  constexpr MessageKindTable() {
    for (char k : {'1', '2', '3', '4', '5', '6', '7', '8'})
      of[static_cast<unsigned char>(k)] = MessageStore::kErrorText;
    of[static_cast<unsigned char>('9')] = MessageStore::kDuplicate;
    of[static_cast<unsigned char>('+')] = MessageStore::kFile;
    of[static_cast<unsigned char>('S')] = MessageStore::kSubrequest;
    for (char k : {'M', 'R', '\0'}) of[static_cast<unsigned char>(k)] = MessageStore::kIgnored;
  }
};
inline constexpr MessageKindTable kMessageKinds;

// What a kind read (0 to 255, or -1 at the end of the file) stores into.
inline MessageStore message_store(int kind) {
  return kind < 0 ? MessageStore::kNotAMessage : kMessageKinds.of[kind & 0xFF];
}

// True for the kind characters of the message section: "123456789+MSR"
// and the zero byte.
inline bool is_message_kind(int kind) { return message_store(kind) != MessageStore::kNotAMessage; }

// The message stores whose lines store nothing in r now, one bit each (bit
// k for MessageStore k): 'M', 'R' and the zero byte, and the kinds whose
// array is full. Their lines are read and passed over: their text, split or
// not, changes nothing.
inline std::uint32_t stores_passed_over(const net_struct& r) {
  auto bit = [](MessageStore store) { return std::uint32_t{1} << static_cast<int>(store); };
  return bit(MessageStore::kIgnored) | (r.errorsgot < kMaxErrors ? 0 : bit(MessageStore::kErrorText)) |
         (r.dupesgot < kMaxDupes ? 0 : bit(MessageStore::kDuplicate)) |
         (r.filesgot < kMaxFiles ? 0 : bit(MessageStore::kFile)) |
         (r.subsgot < kMaxSubreqs ? 0 : bit(MessageStore::kSubrequest));
}

// True when a line of `kind` may store something: a message kind whose
// lines are not passed over.
inline bool message_line_stores(const net_struct& r, int kind) {
  // Only the count of the line's own store is looked at, found by table
  // (kinds come in no order a branch could foresee); a kind that stores
  // nothing is given a count that is never below its limit of 0.
  struct CountOf {
    std::int16_t net_struct::*count;
    std::int16_t limit;
  };
  static constexpr auto kCounts = [] {
    std::array<CountOf, 6> of{};
    const auto at = [&of](MessageStore store) -> CountOf& { return of[static_cast<std::size_t>(store)]; };
    at(MessageStore::kNotAMessage) = {&net_struct::errorsgot, 0};
    at(MessageStore::kIgnored) = {&net_struct::errorsgot, 0};
    at(MessageStore::kErrorText) = {&net_struct::errorsgot, kMaxErrors};
    at(MessageStore::kDuplicate) = {&net_struct::dupesgot, kMaxDupes};
    at(MessageStore::kFile) = {&net_struct::filesgot, kMaxFiles};
    at(MessageStore::kSubrequest) = {&net_struct::subsgot, kMaxSubreqs};
    return of;
  }();
  static_assert(static_cast<std::size_t>(MessageStore::kSubrequest) + 1 == kCounts.size(),
                "a count for every store");
  const CountOf& of = kCounts[static_cast<std::size_t>(message_store(kind))];
  return r.*of.count < of.limit;
}

// Each byte value's MessageStore, as the stream's line classes.
inline const unsigned char* message_store_classes() {
  return reinterpret_cast<const unsigned char*>(kMessageKinds.of);
}

}  // namespace kestravo
