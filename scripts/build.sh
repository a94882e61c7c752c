#!/usr/bin/env bash
# Configures and builds one flavour: linux (native), asan (native with
# AddressSanitizer and UndefinedBehaviorSanitizer) or windows (the DLL, with
# mingw-w64). Usage: scripts/build.sh linux|asan|windows
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=$1
dir="$root/build/$flavour"
case "$flavour" in
  linux) args=() ;;
  asan) args=(-DFK_SANITIZE=ON -DFK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  windows) args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake") ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -- -k 0
