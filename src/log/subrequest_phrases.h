// SPDX-License-Identifier: MIT
// The phrases that code a sub-request line, in the order they are tested,
// and their prefixes; and the first of them in a short text, found from
// where the phrases' first letters and first blanks stand.
#pragma once

#include <array>
#include <cstddef>

#include "log/message_pieces.h"

namespace kestravo {

// Tested in this order; the first phrase found decides.
inline constexpr std::array<const char*, 7> kSubrequestPhrases = {
    "Tried to subscribe", "Added as subscriber", "Was deleted", "Was already subscribed",
    "don't host it",      "Successfully subscribed", "Was unsubscribed"};

// The prefix of each phrase, and last the one for a line with none of them.
inline constexpr std::array<const char*, kSubrequestPhrases.size() + 1> kSubrequestPrefixes = {
    "0/", "1/", "2/", "3/", "4/", "-0/", "-1/", "-2/"};
inline constexpr std::size_t kNoSubrequestPhrase = kSubrequestPhrases.size();

// Where a phrase's first blank stands, counted from its start.
constexpr std::size_t first_blank_in(const char* phrase) {
  std::size_t i = 0;
  while (phrase[i] != ' ' && phrase[i] != '\0') ++i;
  return i;
}

// The places in a short text where a phrase may start: its first letter
// there and a blank where its first blank would stand. `blanks` marks the
// text's blanks. Each phrase is in one of the groups: its first letter is
// among the group's letters, and its first blank at the group's distance.
inline CharMask subrequest_phrase_places(const ShortText& text, CharMask blanks) {
  static_assert([] {
    for (const char* phrase : kSubrequestPhrases) {
      const char first = phrase[0];
      const std::size_t blank = first_blank_in(phrase);
      const bool grouped = ((first == 'T' || first == 'A' || first == 'd') && blank == 5) ||
                           (first == 'W' && blank == 3) || (first == 'S' && blank == 12);
      if (!grouped) return false;
    }
    return true;
  }());
  return (text.where<'T', 'A', 'd'>() & (blanks >> 5)) | (text.where<'W'>() & (blanks >> 3)) |
         (text.where<'S'>() & (blanks >> 12));
}

// The index of the first phrase, in table order, that lies wholly in the
// `length` characters at text (fewer than 64, no zero byte among them, 32
// bytes readable from each), or kNoSubrequestPhrase. `places` marks at
// least every place where a phrase starts.
std::size_t first_subrequest_phrase(const char* text, std::size_t length, CharMask places);

}  // namespace kestravo
