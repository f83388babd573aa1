#!/usr/bin/env bash
# Times the stub's unattended extraction under Wine against a native
# `unzip -o -q` of the same archive, in one run, with interleaved repetitions,
# and prints the medians. Archives (made by `zip -6`): one 40 MB text file;
# a copy of the system include folder (some 8,000 small files, names that
# differ only in case left out); and one tiny
# file, whose time is what starting the stub under Wine costs by itself.
# Not a test.
# Usage: bench/sfx_vs_unzip.sh [build-dir] [repetitions]   (default: ./build, 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$root/build}" && cd "${1:-$root/build}" && pwd)
repetitions=${2:-5}
. "$root/scripts/wine-env"

# The shipped stub is the 32-bit build; a kernel without 32-bit support runs
# the 64-bit build of the same sources instead.
if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  arch=i686 dir=$build/win32
else
  arch=x86_64 dir=$build/win64
  echo "note: this kernel cannot run 32-bit programs; timing the 64-bit build of the stub"
fi
mkdir -p "$dir"
cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run" >"$dir.configure.log"
cmake --build "$dir" --target sfx_stub -j 4 >/dev/null

work=$build/sfx-vs-unzip
mkdir -p "$work"
if [ ! -f "$work/text.zip" ]; then
  python3 - "$work/text.txt" <<'PY'
import random, sys
words = ("the of and to in a is that for it as was with be by on not he window stream "
         "decoder archive folder entry Huffman length distance literal block table").split()
random.seed(1)
out, size = [], 0
while size < 40 << 20:
    line = " ".join(random.choice(words) for _ in range(random.randrange(4, 16))) + "\n"
    out.append(line)
    size += len(line)
open(sys.argv[1], "w").write("".join(out))
PY
  (cd "$work" && zip -6 -q text.zip text.txt && rm text.txt)
fi
if [ ! -f "$work/tree.zip" ]; then
  # Names that differ only in case would meet an overwrite question under
  # Windows: only the first of each such group is copied.
  rm -rf "$work/tree-src"
  python3 - /usr/include "$work/tree-src/include" <<'PY'
import os, shutil, sys
source, target = sys.argv[1], sys.argv[2]
seen = set()
for folder, _, files in os.walk(source):
    for name in sorted(files):
        path = os.path.join(folder, name)
        key = os.path.relpath(path, source).lower()
        if key in seen or not os.path.isfile(path):
            continue
        seen.add(key)
        out = os.path.join(target, os.path.relpath(path, source))
        os.makedirs(os.path.dirname(out), exist_ok=True)
        shutil.copyfile(path, out)
PY
  (cd "$work/tree-src" && zip -6 -q -r "$work/tree.zip" include)
  rm -rf "$work/tree-src"
fi
if [ ! -f "$work/tiny.zip" ]; then
  (cd "$work" && echo tiny >tiny.txt && zip -6 -q tiny.zip tiny.txt && rm tiny.txt)
fi
for name in text tree tiny; do
  python3 "$root/tests/tools/make_sfx.py" "$dir/sfx_stub.exe" "$work/$name.zip" "$work/$name.exe"
done

trap wine_env_stop EXIT
wine_env_start "$work" >/dev/null
loader=/usr/lib/wine/wine
[ "$arch" = x86_64 ] && loader=/usr/lib/wine/wine64

seconds() {  # command... : prints the wall time of the command in seconds
  local start end
  start=$(date +%s.%N)
  "$@" </dev/null >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

declare -A times
for ((i = 0; i < repetitions; i++)); do
  for name in text tree tiny; do
    rm -rf "$work/out-stub" "$work/out-unzip"
    mkdir -p "$work/out-stub" "$work/out-unzip"
    target="Z:${work//\//\\}\\out-stub"
    times[$name-stub]+="$(seconds timeout 600 "$loader" "$work/$name.exe" /auto "$target") "
    times[$name-unzip]+="$(seconds unzip -o -q "$work/$name.zip" -d "$work/out-unzip") "
    if ! diff -r -q "$work/out-stub" "$work/out-unzip" >/dev/null; then
      echo "the stub's output differs from unzip's for $name" >&2
      exit 1
    fi
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
printf "\nmedians of %d interleaved runs, seconds\n" "$repetitions"
printf "%-8s %10s %10s %8s\n" archive stub unzip ratio
for name in text tree tiny; do
  s=$(echo "${times[$name-stub]}" | median)
  u=$(echo "${times[$name-unzip]}" | median)
  printf "%-8s %10.3f %10.3f %8.2f\n" "$name" "$s" "$u" "$(echo "$s / $u" | bc -l)"
done
