// SPDX-License-Identifier: MIT
#include "terminal/key_decoder.h"

#include "terminal/scan_codes.h"

namespace platform {

namespace {

// Bytes enter one at a time through feed() and leave as int codes from the queue codes_. From an
// Esc on they collect in held_, and match() compares them with keys_ after each new byte: a key is
// queued as 0 and its scan code, a possible start stays held, and a finished sequence that matches
// nothing is dropped. expire() settles what is still held once the caller has waited long enough,
// so a caller that sees waiting() must end the wait with one of the two.
constexpr unsigned char kEsc = 0x1B;
// A sequence longer than this is noise, not a key.
constexpr std::size_t kLongestSequence = 32;
// Ctrl-@ sends byte 0, which the PC keyboard reports as 0 and scan code 3.
constexpr int kCtrlAtScanCode = 3;

}  // namespace

const std::vector<KeySequence>& common_key_sequences() {
  static const std::vector<KeySequence> keys = {
      {"\033[A", kScanUp},    {"\033[B", kScanDown}, {"\033[C", kScanRight}, {"\033[D", kScanLeft},
      {"\033OA", kScanUp},    {"\033OB", kScanDown}, {"\033OC", kScanRight}, {"\033OD", kScanLeft},
      {"\033[H", kScanHome},  {"\033[F", kScanEnd},  {"\033OH", kScanHome},  {"\033OF", kScanEnd},
      {"\033[1~", kScanHome}, {"\033[4~", kScanEnd}, {"\033[7~", kScanHome}, {"\033[8~", kScanEnd},
      {"\033[2~", kScanIns},  {"\033[3~", kScanDel}, {"\033[5~", kScanPgUp}, {"\033[6~", kScanPgDn},
      {"\033OP", kScanF1},    {"\033OQ", kScanF2},   {"\033OR", kScanF3},    {"\033OS", kScanF4},
      {"\033[[A", kScanF1},   {"\033[[B", kScanF2},  {"\033[[C", kScanF3},   {"\033[[D", kScanF4},
      {"\033[[E", kScanF5},   {"\033[11~", kScanF1}, {"\033[12~", kScanF2},  {"\033[13~", kScanF3},
      {"\033[14~", kScanF4},  {"\033[15~", kScanF5}, {"\033[17~", kScanF6},  {"\033[18~", kScanF7},
      {"\033[19~", kScanF8},  {"\033[20~", kScanF9}, {"\033[21~", kScanF10}, {"\033[23~", kScanF11},
      {"\033[24~", kScanF12},
  };
  return keys;
}

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& keys) : keys_(keys) {
  for (const KeySequence& common : common_key_sequences()) {
    bool known = false;
    // Only the bytes are compared, so a sequence given by the caller keeps its own scan code even
    // where the common table has another.
    for (const KeySequence& k : keys_) known = known || k.bytes == common.bytes;
    if (!known) keys_.push_back(common);
  }
}

KeyDecoder::Match KeyDecoder::match(int& scan_code) const {
  bool key = false;
  bool prefix = false;
  for (const KeySequence& k : keys_) {
    if (k.bytes == held_) {
      // The first entry with these bytes wins, which puts the caller's keys before the common
      // ones. scan_code is left untouched when no entry is equal.
      if (!key) scan_code = k.scan_code;
      key = true;
    } else if (k.bytes.size() > held_.size() && k.bytes.compare(0, held_.size(), held_) == 0) {
      prefix = true;
    }
  }
  if (key) return prefix ? Match::kKeyAndPrefix : Match::kKey;
  return prefix ? Match::kPrefix : Match::kNone;
}

bool KeyDecoder::complete_sequence() const {
  const std::size_t n = held_.size();
  if (n < 2) return false;
  const unsigned char second = static_cast<unsigned char>(held_[1]);
  const unsigned char last = static_cast<unsigned char>(held_.back());
  if (second == 'O') return n >= 3;  // ESC O and one byte
  if (second != '[') return true;    // ESC and one byte (an Alt key)
  if (n >= 3 && held_[2] == '[') return n >= 4;  // ESC [ [ and one byte
  // ESC [ parameters, intermediates, then a final byte 0x40-0x7E.
  return n >= 3 && last >= 0x40 && last <= 0x7E;
}

void KeyDecoder::emit_key(int scan_code) {
  codes_.push_back(0);
  codes_.push_back(scan_code);
  held_.clear();
}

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
    // held_ must be empty before the nested call, or feed() would come back to this branch without
    // end. After Esc Esc, one 27 is queued and the second Esc is held.
    held_.clear();
    feed(byte);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  int scan_code = 0;
  switch (match(scan_code)) {
    case Match::kKey:
      emit_key(scan_code);
      return;
    // A key that also begins a longer one is held as well; if nothing follows, expire() emits it.
    case Match::kPrefix:
    case Match::kKeyAndPrefix:
      return;
    case Match::kNone:
      break;
  }
  // An unknown sequence stays held until its grammar ends it, so its later bytes are not queued as
  // typed characters.
  if (complete_sequence() || held_.size() >= kLongestSequence) held_.clear();
}

void KeyDecoder::expire() {
  if (held_.empty()) return;
  int scan_code = 0;
  Match m = match(scan_code);
  // Held bytes that are neither a key nor a lone Esc, such as ESC [, give no code.
  if (m == Match::kKey || m == Match::kKeyAndPrefix)
    emit_key(scan_code);
  else if (held_.size() == 1)
    codes_.push_back(kEsc);
  held_.clear();
}

int KeyDecoder::take_code() {
  // Call only when has_code() is true: front() of an empty deque is undefined.
  int code = codes_.front();
  codes_.pop_front();
  return code;
}

}  // namespace platform
