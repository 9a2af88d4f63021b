#!/usr/bin/env bash
# Fuzzes the readers of profiles.ini and user.js, the state-code decoder and
# the block builder with libFuzzer, each for a bounded time, starting from the
# seed corpora in fuzz/corpus. A crash or a broken invariant fails the stage
# and leaves the input in $build/artifacts.
# ZEPHRIX_FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/ensure-packages.sh --groups clang
build=${ZEPHRIX_FUZZ_BUILD_DIR:-build/fuzz}
seconds=${ZEPHRIX_FUZZ_SECONDS:-20}
cmake --preset fuzz -B "$build"
# The targets as the configured build lists them (fuzz/targets.cmake).
list=$build/fuzz/targets.txt
targets=()
if [ -f "$list" ]; then
  while IFS= read -r name; do [ -z "$name" ] || targets+=("$name"); done <"$list"
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "the fuzz build names no targets in $list (fuzz/targets.cmake sets ZEPHRIX_FUZZ_TARGETS)"
  exit 1
fi
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/artifacts"
failed=0
for name in "${targets[@]}"; do
  # New inputs go to the build folder's corpus; the seeds in the repository stay as they are.
  mkdir -p "$build/corpus/$name"
  log="$build/fuzz_$name.log"
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$name-" "$build/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "fuzz_$name: $runs executions in $seconds s, no crash"
  else
    echo "fuzz_$name: FAILED (inputs in $build/artifacts)"
    tail -n 40 "$log"
    failed=1
  fi
done
exit $failed
