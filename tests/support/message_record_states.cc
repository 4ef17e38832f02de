// SPDX-License-Identifier: MIT
#include "support/message_record_states.h"

#include <cstdint>
#include <cstring>

namespace testing_support {

using kestravo::net_struct;

// Supplies a fixed table of named setters that bring a record's array counts to their limits or
// one below. A setter touches only its own fields, so the rest of the record stays as the caller
// prepared it. For errors, files and sub requests only the count is set, while duplicate posts get
// values as well. The table is built on the first call and later calls return the same one.
const std::vector<RecordState>& message_record_states() {
  static const std::vector<RecordState> states = {
      {"empty", [](net_struct&) {}},
      {"errors one short of full", [](net_struct& r) { r.errorsgot = kestravo::kMaxErrors - 1; }},
      {"errors full", [](net_struct& r) { r.errorsgot = kestravo::kMaxErrors; }},
      {"files one short of full", [](net_struct& r) { r.filesgot = kestravo::kMaxFiles - 1; }},
      {"files full", [](net_struct& r) { r.filesgot = kestravo::kMaxFiles; }},
      {"dupes one short of full, 7 and 0 among them",
       [](net_struct& r) {
         // The values include both ends of the 16-bit range. The count below comes from kMaxDupes
         // and not from this list, so a change to that constant needs a look here too.
         const std::uint16_t kept[] = {12, 7, 65535, 0};
         std::memcpy(r.dupeposts, kept, sizeof kept);
         r.dupesgot = kestravo::kMaxDupes - 1;
       }},
      {"dupes full",
       [](net_struct& r) {
         // Slots hold 1, 2, 3 and so on, so no value repeats and 0 is not among them.
         for (int i = 0; i < kestravo::kMaxDupes; ++i) r.dupeposts[i] = static_cast<std::uint16_t>(i + 1);
         r.dupesgot = kestravo::kMaxDupes;
       }},
      {"sub requests one short of full", [](net_struct& r) { r.subsgot = kestravo::kMaxSubreqs - 1; }},
      {"sub requests full", [](net_struct& r) { r.subsgot = kestravo::kMaxSubreqs; }},
      {"all full",
       [](net_struct& r) {
         // Here all four counts reach their limits together, with the same duplicate values as in
         // the state above.
         r.errorsgot = kestravo::kMaxErrors;
         for (int i = 0; i < kestravo::kMaxDupes; ++i) r.dupeposts[i] = static_cast<std::uint16_t>(i + 1);
         r.dupesgot = kestravo::kMaxDupes;
         r.filesgot = kestravo::kMaxFiles;
         r.subsgot = kestravo::kMaxSubreqs;
       }},
  };
  return states;
}

}  // namespace testing_support
