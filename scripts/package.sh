#!/usr/bin/env bash
# Installs the built library (scripts/build.sh linux and windows first) into
# a prefix under build/package/<flavour> with cmake --install, then builds
# the user's program of tests/package against it and runs it: natively with
# CMake's find_package and with pkg-config, for the DLL with find_package and
# the mingw-w64 toolchain, under Wine.
# Usage: scripts/package.sh [linux] [windows]   (default: both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavours=("$@")
((${#flavours[@]})) || flavours=(linux windows)
for flavour in "${flavours[@]}"; do
  out="$root/build/package/$flavour"
  prefix="$out/prefix"
  rm -rf "$out"
  cmake --install "$root/build/$flavour" --prefix "$prefix" >/dev/null
  case "$flavour" in
    linux)
      soname=$(readelf -d "$prefix/lib/libframekit.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
      [ "$soname" = libframekit.so.0 ] || { echo "unexpected SONAME '$soname'" >&2; exit 1; }
      echo "== package, Linux: find_package =="
      cmake -S "$root/tests/package" -B "$out/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
      cmake --build "$out/cmake" >/dev/null
      "$out/cmake/consumer"
      echo "== package, Linux: pkg-config =="
      export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
      # shellcheck disable=SC2046
      cc -std=c11 -Wall -Werror "$root/tests/package/consumer.c" -o "$out/consumer_pc" \
        $(pkg-config --cflags --libs framekit) -Wl,-rpath,"$(pkg-config --variable=libdir framekit)"
      "$out/consumer_pc"
      ;;
    windows)
      for f in bin/framekit.dll lib/framekit.dll.a lib/framekit.def; do
        [ -f "$prefix/$f" ] || { echo "missing $f in the installed package" >&2; exit 1; }
      done
      echo "== package, Windows DLL: find_package (mingw-w64), under Wine =="
      # The toolchain confines find_package to its system root; the
      # package's folder is named directly.
      cmake -S "$root/tests/package" -B "$out/cmake" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -Dframekit_DIR="$prefix/lib/cmake/framekit" >/dev/null
      cmake --build "$out/cmake" >/dev/null
      source "$root/scripts/wine-env.sh" "$root/build/windows"
      WINEPATH="$prefix/bin" wine "$out/cmake/consumer.exe"
      ;;
    *) echo "unknown flavour $flavour" >&2; exit 2 ;;
  esac
done
