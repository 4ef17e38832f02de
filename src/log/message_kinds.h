// The kind characters of the message section and what a line of each kind
// may store. Looked up once a line, so kept branch-free and inline.
#pragma once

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

// True when a line of `kind` may store something: not for 'M', 'R' and the
// zero byte, nor when the array it would add to is full. A line for which it
// is false is read and passed over: its text, split or not, changes nothing.
inline bool message_line_stores(const net_struct& r, int kind) {
  const bool room[] = {false,
                       false,
                       r.errorsgot < kMaxErrors,
                       r.dupesgot < kMaxDupes,
                       r.filesgot < kMaxFiles,
                       r.subsgot < kMaxSubreqs};
  return room[static_cast<int>(message_store(kind))];
}

}  // namespace kestravo
