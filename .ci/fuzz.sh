#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz and runs each for FUZZ_SECONDS (60) from its seed corpus and its
# kept regressions. New corpus entries stay in build-fuzz; an input that
# finds a fault is written to build-fuzz/artifacts/<target>/ and must be kept
# in fuzz/regressions/<target>/, whose replay runs with the ordinary tests.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
build=build-fuzz
root="$PWD"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKESTRAVO_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target fuzz_log_entries fuzz_log_document fuzz_settings fuzz_arguments

status=0
for target in log_entries log_document settings arguments; do
  # Absolute paths: the targets change their current directory.
  work="$root/$build/corpus/$target"
  artifacts="$root/$build/artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  log="$root/$build/fuzz_$target.log"
  echo "== fuzz_$target for ${seconds}s"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$work" "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target" \
      >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$log" || tail -n 3 "$log"
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
  else
    status=1
    tail -n 40 "$log"
    echo "fuzz_$target found a fault; the input is in $artifacts (keep it in fuzz/regressions/$target/)"
  fi
done
exit "$status"
