#!/usr/bin/env bash
# Runs every test: CTest natively, again in a sanitizer build, and the
# Windows build's tests under Wine; a user's program built against the
# installed package of each; then the fuzz targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/deps.sh"
status=0
for flavour in linux asan windows; do
  echo "== $flavour: build =="
  "$root/scripts/build.sh" "$flavour"
done
for flavour in linux asan windows; do
  echo "== $flavour: tests =="
  if [ "$flavour" = windows ]; then
    source "$root/scripts/wine-env.sh" "$root/build/windows"
  fi
  if [ "$flavour" = asan ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  fi
  ctest --test-dir "$root/build/$flavour" -j "$jobs" --output-on-failure || status=1
  unset ASAN_OPTIONS UBSAN_OPTIONS
done
"$root/scripts/package.sh" linux windows || status=1
[ "$flavour" = windows ] && wineserver -k >/dev/null 2>&1 || true
echo "== fuzz =="
"$root/scripts/fuzz.sh" 120 || status=1
exit $status
