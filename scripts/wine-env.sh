# Sourced by bash with the Windows build folder: a headless Wine with the
# prefix of that folder, made once (under a lock, since tests may start
# together) and kept alive by a persistent wineserver for the length of a
# run. The one place that sets Wine up: the scripts source it, and so does
# the CTest emulator, cmake/wine-run.sh.
mkdir -p "$1"
export WINEPREFIX="$(cd "$1" && pwd)/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  flock "$WINEPREFIX/.create.lock" sh -c \
    '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }'
fi
wineserver -p 60 >/dev/null 2>&1 || true
# Start Wine's own services now, detached from any test's output: a service
# started by the first test would inherit that test's pipes and hold them open.
wine wineboot >/dev/null 2>&1 </dev/null || true
