#!/usr/bin/env bash
# Builds the decoder fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a bounded time
# on the seed corpus. Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFK_SANITIZE=ON -DFK_BUILD_FUZZERS=ON -DFK_BUILD_TESTS=OFF -DFK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target jpeg_data_fuzz jpeg_file_fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in jpeg_data_fuzz jpeg_file_fuzz; do
  echo "== fuzz: $target, ${seconds}s =="
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  # New inputs go to the build folder; the seeds stay as they are. The
  # decoders' own messages (stderr) are dropped; findings are still reported.
  if ! (cd "$dir" && "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 "$corpus" "$root/tests/fuzz/corpus" 2>&1 |
        grep -vE '^#[0-9]+.*(NEW|REDUCE|pulse)' | tail -n 40); then
    status=1
  fi
done
exit $status
