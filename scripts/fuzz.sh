#!/usr/bin/env bash
# Builds the engine's differential fuzz targets with clang and libFuzzer (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one for a
# bounded time.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]
#
# SECONDS_PER_TARGET defaults to 60; TARGETs default to all of them (decode,
# kakutyo, btoen, extract, survey, site). Each target starts from a copy of its seed
# corpus (tests/fuzz/corpus/<target>) in the work folder, so the repository's
# corpus stays as it is; a find is left there as crash-*/timeout-* and the
# script fails. Environment: SWEEPKIT_FUZZ_BUILD_DIR (build-fuzz),
# SWEEPKIT_FUZZ_WORK_DIR (<build>/fuzz-work), SWEEPKIT_FUZZ_JOBS (2).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(decode kakutyo btoen extract survey site)

bash scripts/install-deps.sh

build=${SWEEPKIT_FUZZ_BUILD_DIR:-build-fuzz}
work=${SWEEPKIT_FUZZ_WORK_DIR:-$build/fuzz-work}
jobs=${SWEEPKIT_FUZZ_JOBS:-2}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DSWEEPKIT_FUZZ=ON \
  -DSWEEPKIT_BUILD_TESTS=OFF -DSWEEPKIT_BUILD_BENCH=OFF -DSWEEPKIT_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" \
  --target $(printf 'sweepkit_fuzz_%s ' "${targets[@]}")

# The literal references are quadratic; inputs beyond a few kilobytes only slow them down.
declare -A max_len=([decode]=16384 [kakutyo]=4096 [btoen]=1024 [extract]=4096 [survey]=2048 [site]=4096)

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "${targets[@]}"; do
  dir="$work/$target"
  mkdir -p "$dir/corpus"
  cp -n tests/fuzz/corpus/"$target"/* "$dir/corpus/" 2>/dev/null || true
  log="$dir/fuzz.log"
  echo "== $target: ${seconds}s"
  status=0
  (cd "$dir" && "$OLDPWD/$build/tests/fuzz/sweepkit_fuzz_$target" corpus \
      -dict="$OLDPWD/tests/fuzz/sweepkit.dict" -max_total_time="$seconds" \
      -max_len="${max_len[$target]:-4096}" -timeout=30 -rss_limit_mb=4096 \
      -print_final_stats=1) >"$log" 2>&1 || status=$?
  # The last status line: executions, coverage ("cov": edges, "ft": features) and corpus.
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
  if ((status != 0)); then
    echo "!! $target found a fault (exit $status); log: $log"
    grep -E -A 12 '^\*\*\*|ERROR: (AddressSanitizer|libFuzzer)|runtime error' "$log" | head -n 40 || true
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: faults in ${failed[*]} (inputs in $work/<target>/crash-*)"
  exit 1
fi
echo "fuzz: no faults"
