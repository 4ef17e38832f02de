#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures, one after the other, on build/kestravo (or $KESTRAVO_BINARY):
# bytes per key in a pseudo-terminal, start-up time against wc -l, peak memory,
# and --json and --report against start-up.
# Extra arguments (--worst-case FILE) go to all but the first.
# Exit status 1 when a figure misses its target.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
python3 bench/pty_bytes.py || status=1
echo
python3 bench/startup_time.py "$@" || status=1
echo
python3 bench/peak_memory.py "$@" || status=1
echo
python3 bench/export_cost.py "$@" || status=1
echo
python3 bench/stop_latency.py || status=1
echo
python3 bench/idle_watch.py || status=1
echo
python3 bench/follow_bad_input.py || status=1
exit $status
