#include "platform/key_decoder.h"

namespace platform {

namespace {

constexpr unsigned char kEsc = 0x1B;
// A sequence longer than this is noise, not a key.
constexpr std::size_t kLongestSequence = 32;
// Ctrl-@ sends byte 0, which the PC keyboard reports as 0 and scan code 3.
constexpr int kCtrlAtScanCode = 3;

}  // namespace

const std::vector<KeySequence>& common_key_sequences() {
  static const std::vector<KeySequence> keys = {
      {"\033[A", 72},   {"\033[B", 80},   {"\033[C", 77},   {"\033[D", 75},
      {"\033OA", 72},   {"\033OB", 80},   {"\033OC", 77},   {"\033OD", 75},
      {"\033[H", 71},   {"\033[F", 79},   {"\033OH", 71},   {"\033OF", 79},
      {"\033[1~", 71},  {"\033[4~", 79},  {"\033[7~", 71},  {"\033[8~", 79},
      {"\033[2~", 82},  {"\033[3~", 83},  {"\033[5~", 73},  {"\033[6~", 81},
      {"\033OP", 59},   {"\033OQ", 60},   {"\033OR", 61},   {"\033OS", 62},
      {"\033[[A", 59},  {"\033[[B", 60},  {"\033[[C", 61},  {"\033[[D", 62},
      {"\033[[E", 63},  {"\033[11~", 59}, {"\033[12~", 60}, {"\033[13~", 61},
      {"\033[14~", 62}, {"\033[15~", 63}, {"\033[17~", 64}, {"\033[18~", 65},
      {"\033[19~", 66}, {"\033[20~", 67}, {"\033[21~", 68}, {"\033[23~", 133},
      {"\033[24~", 134},
  };
  return keys;
}

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& keys) : keys_(keys) {
  for (const KeySequence& common : common_key_sequences()) {
    bool known = false;
    // Sequences are compared by their bytes alone, so the caller's scan code stands when both
    // lists hold the same sequence.
    for (const KeySequence& k : keys_) known = known || k.bytes == common.bytes;
    if (!known) keys_.push_back(common);
  }
}

// The whole list is searched even after a hit, because a key may also begin a longer one. Held
// "\033[1" is kPrefix, as "\033[1~" and "\033[11~" both start with it. The first equal entry
// decides, and scan_code is left alone when no key matches.
KeyDecoder::Match KeyDecoder::match(int& scan_code) const {
  bool key = false;
  bool prefix = false;
  for (const KeySequence& k : keys_) {
    if (k.bytes == held_) {
      if (!key) scan_code = k.scan_code;
      key = true;
    } else if (k.bytes.size() > held_.size() && k.bytes.compare(0, held_.size(), held_) == 0) {
      prefix = true;
    }
  }
  if (key) return prefix ? Match::kKeyAndPrefix : Match::kKey;
  return prefix ? Match::kPrefix : Match::kNone;
}

// Tells feed when an unknown sequence has ended. "\033[1;5A" is complete at 'A' (0x41), as the
// digits and ';' lie below 0x40, so a following letter is read as typed.
bool KeyDecoder::complete_sequence() const {
  const std::size_t n = held_.size();
  if (n < 2) return false;
  const unsigned char second = static_cast<unsigned char>(held_[1]);
  const unsigned char last = static_cast<unsigned char>(held_.back());
  if (second == 'O') return n >= 3;  // ESC O and one byte
  if (second != '[') return true;    // ESC and one byte (an Alt key)
  // '[' is 0x5B, itself in the range of final bytes, so this form must be tested before the
  // general rule, which would end it one byte early.
  if (n >= 3 && held_[2] == '[') return n >= 4;  // ESC [ [ and one byte
  // ESC [ parameters, intermediates, then a final byte 0x40-0x7E.
  return n >= 3 && last >= 0x40 && last <= 0x7E;
}

// Both codes are queued together, so nothing can come between the 0 and its scan code.
void KeyDecoder::emit_key(int scan_code) {
  codes_.push_back(0);
  codes_.push_back(scan_code);
  held_.clear();
}

// The up arrow, "\033[A", runs through here as follows: Esc is held, '[' makes a prefix, 'A'
// completes the key, and 0 and 72 are queued with nothing left held.
void KeyDecoder::feed(unsigned char byte) {
  if (held_.empty()) {
    if (byte == kEsc) {
      held_.push_back(static_cast<char>(byte));
    } else if (byte == 0) {
      emit_key(kCtrlAtScanCode);
    } else {
      codes_.push_back(byte);
    }
    return;
  }
  if (byte < 0x20) {
    // A control byte can't continue a sequence: the held part is dropped
    // (a lone Esc counts as Esc) and the byte starts afresh.
    if (held_.size() == 1) codes_.push_back(kEsc);
    held_.clear();
    // This goes only one level deep, as held_ is now empty; a second Esc thus starts a new
    // sequence.
    feed(byte);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  int scan_code = 0;
  switch (match(scan_code)) {
    case Match::kKey:
      emit_key(scan_code);
      return;
    case Match::kPrefix:
    // A key that also begins a longer one is not sent yet: expire sends it if no further byte
    // comes.
    case Match::kKeyAndPrefix:
      return;
    case Match::kNone:
      break;
  }
  // An unknown sequence that is still unfinished stays held, so that its remaining bytes are
  // swallowed with it.
  if (complete_sequence() || held_.size() >= kLongestSequence) held_.clear();
}

// Settles what the wait left open: a whole key is sent, a lone Esc becomes 27, and any other
// partial sequence is dropped.
void KeyDecoder::expire() {
  if (held_.empty()) return;
  int scan_code = 0;
  Match m = match(scan_code);
  if (m == Match::kKey || m == Match::kKeyAndPrefix)
    emit_key(scan_code);
  else if (held_.size() == 1)
    codes_.push_back(kEsc);
  held_.clear();
}

int KeyDecoder::take_code() {
  // front needs a non-empty queue, so has_code must be true before this is called.
  int code = codes_.front();
  codes_.pop_front();
  return code;
}

}  // namespace platform
