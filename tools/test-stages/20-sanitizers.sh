#!/usr/bin/env bash
# The core, the command-line tool and their tests built with AddressSanitizer
# and UndefinedBehaviorSanitizer (clang, no recovery: the first finding fails
# the test), in their own build folder, without the window.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/ensure-packages.sh --groups clang tests
build=${ZEPHRIX_SANITIZER_BUILD_DIR:-build/sanitizers}
cmake --preset sanitizers -B "$build"
cmake --build "$build" -j2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --timeout 300 -j2
