// SPDX-License-Identifier: MIT
// The files, sub-request and error screens of the current entry. Each takes
// the whole screen, lists from the top (scrolling when the list is longer
// than the screen) and ends with "Hit a key...".
#include "console/console.h"
#include "log/net_struct.h"
#include "log/record_lists.h"
#include "screens/coded_text.h"
#include "screens/detail_lists.h"
#include "screens/screens.h"

namespace kestravo {

void display_files(const ScreenView& view) {
  if (view.totals_view) {
    display_files1(view.totals);
    return;
  }
  show_detail_screen([&net_log = view.entry] {
    write_file_list(net_log.gotfile, listed_count(net_log.gotfile, net_log.filesgot));
    nl();
  });
}

void display_subreqs(const ScreenView& view) {
  if (view.totals_view) {
    display_subreqs1(view.totals);
    return;
  }
  show_detail_screen([&net_log = view.entry] {
    const int count = listed_count(net_log.subreqs, net_log.subsgot);
    write_request_list(net_log.subreqs, count, RequestWording::entry);
    prf("\006eResponses to your request(s):\n");
    for (int i = 0; i < count; ++i) {
      const char* text = net_log.subreqs[i];
      if (!is_response(text)) continue;
      // The stored text first, then what it means.
      prf("%s\n", text);
      write_response_line(text);
    }
  });
}

void display_errors(const ScreenView& view) {
  if (view.totals_view) {
    display_errors1(view.totals);
    return;
  }
  show_detail_screen([&net_log = view.entry] {
    write_error_list(net_log.errormsg, listed_count(net_log.errormsg, net_log.errorsgot),
                     net_log.dupeposts, listed_count(net_log.dupeposts, net_log.dupesgot));
    nl();
  });
}

}  // namespace kestravo
