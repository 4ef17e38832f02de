/*
 * Defines the driver's shared globals and puts them, with the log's own, back to their starting
 * values between runs.
 */
#include "driver/program_state.h"

#include <cstring>

#include "log/log_index.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

int error = 0;
char logdir[81] = "";
char datadir[81] = "";
int netver = 0;
int total = 0;
int morenodes = 0;

void reset_program_state() {
  error = 0;
  logdir[0] = datadir[0] = '\0';
  netver = 0;
  total = morenodes = 0;
  close_log();
  std::memset(file_pos, 0, sizeof file_pos);
  // The index of the last entry, so -1 means none; 0 would mean one.
  num_recs = -1;
  lognum = entrynum = 0;
  std::memset(&net_log, 0, sizeof net_log);
  std::memset(&totals, 0, sizeof totals);
}

}  // namespace kestravo
