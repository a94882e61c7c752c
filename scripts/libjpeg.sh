#!/usr/bin/env bash
# Builds a static libjpeg-turbo (libjpeg API level 62) from Debian's source
# package, once per build folder: later builds reuse it.
#   scripts/libjpeg.sh windows DIR   cross-built for the DLL, SIMD (nasm) on
#   scripts/libjpeg.sh fuzz DIR      clang with AddressSanitizer and the
#                                    fuzzer's coverage; the C paths only, so
#                                    that every write is checked
# DIR/install receives include/ and lib/libjpeg.a. The unpacked source is
# shared by the flavours, in build/_deps/libjpeg-turbo-src.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=$1
dir=$2
install="$dir/install"
if [ -f "$install/lib/libjpeg.a" ] && [ -f "$install/include/jpeglib.h" ]; then
  exit 0
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
install="$dir/install"

# The source package. When the machine's apt has no source entries, a private
# apt configuration derives them from the existing binary entries.
cache="$root/build/_deps/libjpeg-turbo-src"
src=$(ls -d "$cache"/libjpeg-turbo-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$src" ]; then
  rm -rf "$cache" && mkdir -p "$cache"
  apt_opts=()
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    apt_dir="$cache/apt"
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -nE 's/^deb (.*)/deb-src \1/p' "$f" >"$apt_dir/parts/$(basename "$f")"
    done
    apt_opts=(-o Dir::Etc::SourceParts="$apt_dir/parts" -o Dir::Etc::SourceList=/dev/null
              -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
    apt-get "${apt_opts[@]}" update -qq
  fi
  (cd "$cache" && apt-get "${apt_opts[@]}" source -qq libjpeg-turbo) >"$cache/source.log" 2>&1 ||
    { cat "$cache/source.log" >&2; exit 1; }
  src=$(ls -d "$cache"/libjpeg-turbo-*/ | head -n 1)
fi

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install"
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF)
case "$flavour" in
  windows)
    args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR=
          -DCMAKE_ASM_NASM_COMPILER=nasm -DWITH_SIMD=ON -DREQUIRE_SIMD=ON) ;;
  fuzz)
    args=(-DCMAKE_C_COMPILER=clang -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DWITH_SIMD=OFF
          "-DCMAKE_C_FLAGS=-g -fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer") ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
rm -rf "$dir/build"
cmake -S "$src" -B "$dir/build" "${common[@]}" "${args[@]}" >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; exit 1; }
cmake --build "$dir/build" --target jpeg-static -j 4 >"$dir/build.log" 2>&1 ||
  { tail -n 50 "$dir/build.log" >&2; exit 1; }
mkdir -p "$install/include" "$install/lib"
cp "$src"/jpeglib.h "$src"/jmorecfg.h "$src"/jerror.h "$dir/build/jconfig.h" "$install/include/"
cp "$dir/build/libjpeg.a" "$install/lib/libjpeg.a"
