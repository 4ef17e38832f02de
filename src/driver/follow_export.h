// SPDX-License-Identifier: MIT
// --json-lines --follow: the entries of the open log as --json-lines writes
// them, then each entry the host appends as it comes (see
// followed_entries.h), each line handed on at once. The log is watched as
// the viewer watches it (inotify and a look once a second); a new file under
// its name is taken once the old one is read to its end, and a file cut or
// written anew is written again from its start. Only a termination signal
// (status 128 + n) or a closed output ends it.
#pragma once

#include <cstdio>
#include <string>

#include "driver/export_run.h"

namespace kestravo {

// As run_export, for a request that follows; returns 128 + n after signal
// n, or 1 with the fatal message in `fatal`, or 1 once `out` can't be
// written.
int run_follow_export(const ExportRequest& request, int argc, char** argv, std::FILE* out,
                      std::string& fatal);

}  // namespace kestravo
