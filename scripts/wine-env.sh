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
# Start Wine's own services now, with nothing of the caller's attached: the
# first program of a server session starts them, and they would otherwise
# keep that program's output pipe (a test runner's) open after it exits.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
