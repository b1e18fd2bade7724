#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, each for SECONDS, from the seeds in
# fuzz/corpus/ (and the show's own data files) into a corpus kept in the
# build directory; FUZZ_JOBS of them at a time (default 1). A finding stops
# its target: the input is left in BUILD/fuzz-findings/ and the run ends 1.
# Prints each target's executions and their rate.
#
#   fuzz/run.sh BUILD SECONDS [TARGET...]    (default: every target)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$t" _fuzz)"); done
fi
jobs=${FUZZ_JOBS:-1}

# libxmp's undefined behaviour that is passed over is in fuzz/libxmp.supp;
# the rest, and all of ours, stops the run. No leak check: the show keeps
# its memory pool to the end, as DOS programs did.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$top/fuzz/libxmp.supp"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"

findings="$build/fuzz-findings"
mkdir -p "$findings"

run_one() {  # target
  local t=$1 corpus="$build/fuzz-corpus/$1" log="$build/fuzz-$1.log"
  local seeds=("$top/fuzz/corpus/$t") extra=()
  mkdir -p "$corpus"
  case $t in
    module) seeds+=("$top/tests/fuzz_findings") extra=(-seed_inputs="$top/data/Quordemo.mod") ;;
    picture) extra=(-seed_inputs="$top/data/QUORDEMO.PCX") ;;
  esac
  if "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/$t-" "${extra[@]}" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    printf '%-16s %9s runs %7s/s\n' "$t" \
      "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" \
      "$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  else
    {
      echo "fuzz: $t found a fault (log: $log; input in $findings/):"
      grep -m 5 -E 'ERROR|runtime error|SUMMARY' "$log" || tail -n 5 "$log"
    } >&2
    return 1
  fi
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
