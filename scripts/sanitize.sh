#!/usr/bin/env bash
# Builds the whole test suite (engine, report, shell and window tests, and the
# fuzz corpus replays) a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it; any sanitizer report fails the run.
# The window tests run on the offscreen platform.
#
#   bash scripts/sanitize.sh
#
# Environment: SWEEPKIT_ASAN_BUILD_DIR (build-asan), SWEEPKIT_ASAN_JOBS (nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${SWEEPKIT_ASAN_BUILD_DIR:-build-asan}
jobs=${SWEEPKIT_ASAN_JOBS:-$(nproc)}

# Benchmarks are left out: they time things and prove nothing under sanitizers.
# Warnings are the normal build's business; this build looks for what happens at run time.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" \
  -DSWEEPKIT_SANITIZE=ON -DSWEEPKIT_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs"

# Every report is fatal, leaks at exit included. The suite needs no leak
# suppressions (Qt and fontconfig on the offscreen platform report none).
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
