// SPDX-License-Identifier: MIT
#include "screens/detail_lists.h"

#include "console/console.h"
#include "screens/coded_text.h"
#include "system/scratch_block.h"

namespace kestravo {

// The block is held only while the list is written; it goes back before the wait for a key.
void show_detail_screen(const std::function<void()>& write_list) {
  clear_screen();
  platform::ScratchBlock scratch;
  write_list();
  scratch.give_back();
  pause();
}

void write_file_list(const char (*texts)[21], int count) {
  prf("\006eFiles Received:\n");
  for (int i = 0; i < count; ++i) write_file_line(texts[i]);
}

void write_error_list(const char (*texts)[81], int count, const std::uint16_t* dupes,
                      int dupes_count) {
  prf("\006eErrors:\n");
  int lines = 0;
  // Both loops share this count: with 15 errors and 10 duplicates, the pause comes after the fifth
  // duplicate. An error text that writes nothing still counts, and a twentieth item that is also
  // the last still pauses.
  auto count_line = [&lines] {
    if (++lines == kErrorLinesPerPause) {
      lines = 0;
      pause();
      nl();
    }
  };
  for (int i = 0; i < count; ++i) {
    write_error_line(texts[i]);
    count_line();
  }
  for (int i = 0; i < dupes_count; ++i) {
    write_duplicate_line(dupes[i]);
    count_line();
  }
}

void write_request_list(const char (*texts)[81], int count, RequestWording wording) {
  prf("\006eRequests for your sub(s):\n");
  for (int i = 0; i < count; ++i)
    if (!is_response(texts[i])) write_request_line(texts[i], wording);
}

}  // namespace kestravo
