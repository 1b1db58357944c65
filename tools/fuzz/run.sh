#!/usr/bin/env bash
# Builds the RTF reader's fuzz target with clang and runs it for a bounded time.
# Usage: run.sh [BUILD_DIR] [SECONDS]. Exits non-zero on a finding; the input that caused it is
# left in BUILD_DIR/findings/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/fuzz}
seconds=${2:-60}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >"$build/build.log" 2>&1 || { tail -30 "$build/build.log"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work"/
mkdir -p "$build/findings"
# -timeout catches hangs, the limits catch unbounded allocation. Leak checks are off: fontconfig keeps
# caches of its own that the checker takes for leaks.
ASAN_OPTIONS=detect_leaks=0 "$build/rtf_reader_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -max_len=65536 -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$build/findings/" "$work" 2>"$build/fuzz.log" || {
  tail -40 "$build/fuzz.log"
  exit 1
}
grep -E 'stat::number_of_executed_units|Done' "$build/fuzz.log" || true
echo "fuzz: no finding in ${seconds} s"
