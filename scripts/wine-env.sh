# Sourced: a headless Wine with the prefix of the Windows build folder, made
# once and kept alive by a persistent wineserver for the length of a run.
mkdir -p "$1"
export WINEPREFIX="$(cd "$1" && pwd)/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p 60 >/dev/null 2>&1 || true
# Start Wine's own services now, detached from any test's output: a service
# started by the first test would inherit that test's pipes and hold them open.
wine wineboot >/dev/null 2>&1 </dev/null || true
