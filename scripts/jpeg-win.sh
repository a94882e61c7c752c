#!/usr/bin/env bash
# Cross-builds a static libjpeg-turbo (SIMD on, libjpeg API level 62) for the
# Windows DLL from Debian's source package, once: later builds reuse the
# result. Usage: scripts/jpeg-win.sh DIR  (DIR/install gets include/ and lib/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
install="$dir/install"
if [ -f "$install/lib/libjpeg.a" ] && [ -f "$install/include/jpeglib.h" ]; then
  exit 0
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
install="$dir/install"

# The source package. When the machine's apt has no source entries, a private
# apt configuration inside DIR derives them from the existing binary entries.
src=$(ls -d "$dir"/src/libjpeg-turbo-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$src" ]; then
  rm -rf "$dir/src" && mkdir -p "$dir/src"
  apt_opts=()
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    apt_dir="$dir/apt"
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
  (cd "$dir/src" && apt-get "${apt_opts[@]}" source -qq libjpeg-turbo) >/dev/null 2>&1 ||
    (cd "$dir/src" && apt-get "${apt_opts[@]}" source libjpeg-turbo)
  src=$(ls -d "$dir"/src/libjpeg-turbo-*/ | head -n 1)
fi

cmake -S "$src" -B "$dir/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR= \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install" \
  -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON -DWITH_SIMD=ON \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; exit 1; }
cmake --build "$dir/build" --target jpeg-static -j 4 >"$dir/build.log" 2>&1 ||
  { tail -n 50 "$dir/build.log" >&2; exit 1; }
mkdir -p "$install/include" "$install/lib"
cp "$src"/jpeglib.h "$src"/jmorecfg.h "$src"/jerror.h "$dir/build/jconfig.h" "$install/include/"
cp "$dir/build/libjpeg.a" "$install/lib/libjpeg.a"
