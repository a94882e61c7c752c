#!/usr/bin/env bash
# Installs what is missing, builds the Linux library and the Windows DLL, and
# runs the example host against each (the DLL under Wine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" linux
"$root/scripts/build.sh" windows
echo "== example host, Linux =="
"$root/build/linux/fk_host"
echo "== example host, Windows DLL under Wine =="
source "$root/scripts/wine-env.sh" "$root/build/windows"
(cd "$root/build/windows" && wine ./fk_host.exe)
