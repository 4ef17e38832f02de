// SPDX-License-Identifier: MIT
// The files, sub-request and error screens of the totals view: the lists of
// every entry of the open log, decoded as on the entry's screens. A list
// that found its table full ends with a line saying how much is missing.
#include "console/console.h"
#include "log/record_lists.h"
#include "screens/coded_text.h"
#include "screens/detail_lists.h"
#include "screens/screens.h"
#include "totals/total_struct.h"

namespace kestravo {

namespace {

void write_dropped_note(int dropped) {
  if (dropped > 0) prf("\006c%d more not shown\n", dropped);
}

}  // namespace

void display_files1(const total_struct& totals) {
  show_detail_screen([&totals] {
    write_file_list(totals.gotfile, listed_count(totals.gotfile, totals.filesgot));
    write_dropped_note(totals.files_dropped);
    nl();
  });
}

void display_subreqs1(const total_struct& totals) {
  show_detail_screen([&totals] {
    const int count = listed_count(totals.subreqs, totals.subsgot);
    prf("%d\n", count);
    write_request_list(totals.subreqs, count, RequestWording::totals);
    prf("\006eResponses to your request(s):\n");
    // Each response by what it means only.
    for (int i = 0; i < count; ++i) {
      if (is_response(totals.subreqs[i])) write_response_line(totals.subreqs[i]);
    }
    write_dropped_note(totals.subreqs_dropped);
    nl();
  });
}

void display_errors1(const total_struct& totals) {
  show_detail_screen([&totals] {
    write_error_list(totals.errormsg, listed_count(totals.errormsg, totals.errorsgot),
                     totals.dupeposts, listed_count(totals.dupeposts, totals.dupesgot));
    write_dropped_note(totals.errors_dropped + totals.dupes_dropped);
    nl();
  });
}

}  // namespace kestravo
