#!/usr/bin/env bash
# The CTest emulator of the Windows build: runs a Windows program under the
# Wine of scripts/wine-env.sh, with the prefix of the build folder the
# program lives in.
prog=$1
dir=$(cd "$(dirname "$prog")" && pwd)
while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
[ -f "$dir/CMakeCache.txt" ] || dir=$(cd "$(dirname "$prog")" && pwd)
source "$(dirname "$0")/../scripts/wine-env.sh" "$dir"
exec wine "$@"
