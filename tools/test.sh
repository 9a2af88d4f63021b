#!/usr/bin/env bash
# Builds everything and runs every test: each stage in tools/test-stages, in
# the order of their names. Each stage installs the packages it needs.
# ZEPHRIX_SKIP_STAGES="40-windows 30-fuzz" skips stages for a quick local run;
# CI never sets it.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=()
for stage in tools/test-stages/*.sh; do
  name=$(basename "$stage" .sh)
  if [[ " ${ZEPHRIX_SKIP_STAGES:-} " == *" $name "* ]]; then
    echo "=== $name: skipped (ZEPHRIX_SKIP_STAGES)"
    continue
  fi
  echo "=== $name"
  start=$SECONDS
  if bash "$stage"; then
    echo "=== $name: passed in $((SECONDS - start)) s"
  else
    echo "=== $name: FAILED after $((SECONDS - start)) s"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Failed stages: ${failed[*]}"
  exit 1
fi
echo "All stages passed."
