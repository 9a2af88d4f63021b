#!/usr/bin/env bash
# Times `zephrix optimize` as a whole process against `cp` of a file of the
# same size (both flush to the disk: cp is followed by sync of the file), and
# compares their peak memory. Prints a Markdown table.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

bash tools/ensure-packages.sh cmake ninja-build nlohmann-json3-dev libdtl-dev libacl1-dev g++ libbenchmark-dev hyperfine time
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_WINDOW=OFF \
  -DZEPHRIX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build"
zephrix=$(realpath "$build/cli/zephrix")

tree=$(zephrix_temp_dir bench)
trap 'rm -rf "$tree"' EXIT
profile=$(zephrix_demo_tree "$tree" bench.default)
export APPDATA="$tree"
# A user.js that already holds the new bytes is left alone, so before every
# timed run user.js is put back to other choices: each run really writes.
"$zephrix" optimize --mode medium >/dev/null
cp "$profile/user.js" "$tree/other.js"
"$zephrix" optimize --mode slow --menu 250 >/dev/null
size=$(stat -c %s "$profile/user.js")
cp "$profile/user.js" "$tree/source.js"

echo "== micro-benchmarks"
"$build/bench/zephrix_core_bench" --benchmark_min_time=0.2

echo "== whole process: zephrix optimize vs cp + sync of a $size-byte file"
hyperfine -N --warmup 20 --runs 300 --prepare "cp $tree/other.js $profile/user.js" --export-markdown "$tree/times.md" \
  -n "zephrix optimize" "$zephrix optimize --mode slow --menu 250" \
  -n "cp + sync" "sh -c 'cp $tree/source.js $tree/copy.js && sync $tree/copy.js'" \
  -n "cp" "cp $tree/source.js $tree/copy.js" >/dev/null
cat "$tree/times.md"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
echo
echo "| peak memory (KiB, max of 20 runs) | zephrix optimize | cp |"
echo "|---|---|---|"
z=0; c=0
for _ in $(seq 20); do
  cp "$tree/other.js" "$profile/user.js"
  m=$(peak "$zephrix" optimize --mode slow --menu 250); [ "$m" -gt "$z" ] && z=$m
  m=$(peak cp "$tree/source.js" "$tree/copy.js"); [ "$m" -gt "$c" ] && c=$m
done
echo "| maximum resident set | $z | $c |"
