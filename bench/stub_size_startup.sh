#!/usr/bin/env bash
# Prints the stub's size (32-bit and 64-bit builds) and the time from the
# start of a wrapped self-extracting file to its main dialog under Wine
# (median of several runs). Not a test. Run after scripts/test.
# Usage: bench/stub_size_startup.sh [build-dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-9}
for arch in win32 win64; do
  stub=$build/$arch/sfx_stub.exe
  if [ -f "$stub" ]; then printf '%s stub: %d bytes\n' "$arch" "$(stat -c %s "$stub")"; fi
done
# The Windows tests' build: 32-bit where this kernel runs 32-bit code.
if /lib/ld-linux.so.2 --version >/dev/null 2>&1 && [ -f "$build/win32/dialog_timer.exe" ]; then
  dir=$build/win32
else
  dir=$build/win64
fi
. "$root/scripts/wine-env"
trap wine_env_stop EXIT
wine_env_start "$build"
echo "start to main dialog ($(basename "$dir"), $runs runs, ms):"
program="Z:${dir//\//\\}\\e2e\\attended.exe"
"$root/scripts/wine-run" "$dir/dialog_timer.exe" "$runs" "$program"
