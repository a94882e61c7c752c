#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each in turn on its seed
# corpus, the given total time shared among them.
# Usage: scripts/fuzz.sh [total seconds, default 120]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-120}
dir="$root/build/fuzz"
# target:seed folder under tests/fuzz/corpus
targets=(jpeg_data_fuzz:decode jpeg_file_fuzz:decode jpeg_path_fuzz:path
         jpeg_data_encode_fuzz:encode jpeg_file_encode_fuzz:encode)
seconds=$(( total / ${#targets[@]} ))
(( seconds > 0 )) || seconds=1
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFK_SANITIZE=ON -DFK_BUILD_FUZZERS=ON -DFK_BUILD_TESTS=OFF -DFK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target "${targets[@]%%:*}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  seeds="$root/tests/fuzz/corpus/${entry#*:}"
  echo "== fuzz: $target, ${seconds}s =="
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  # New inputs go to the build folder; the seeds stay as they are. The
  # library's own messages (stderr) are dropped; findings are still reported.
  if ! (cd "$dir" && "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 "$corpus" "$seeds" 2>&1 |
        grep -vE '^#[0-9]+.*(NEW|REDUCE|pulse)' | tail -n 40); then
    status=1
  fi
done
exit $status
