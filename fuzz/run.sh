#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, each for SECONDS, from the seeds in
# fuzz/corpus/ (and the show's own data files) into a corpus kept in the
# build directory. A finding stops that target: its input is left in
# BUILD/fuzz-findings/ and the run ends 1. Prints each target's executions.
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

# libxmp's undefined behaviour that is passed over is in fuzz/libxmp.supp;
# the rest, and all of ours, stops the run. No leak check: the show keeps
# its memory pool to the end, as DOS programs did.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$top/fuzz/libxmp.supp"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"

findings="$build/fuzz-findings"
mkdir -p "$findings"
failed=0
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  seeds=("$top/fuzz/corpus/$t")
  case $t in
    module) seeds+=("$top/tests/fuzz_findings") ;;
  esac
  extra=()
  case $t in
    module) extra=(-seed_inputs="$top/data/Quordemo.mod") ;;
    picture) extra=(-seed_inputs="$top/data/QUORDEMO.PCX") ;;
  esac
  log="$build/fuzz-$t.log"
  if "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/$t-" "${extra[@]}" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    printf '%-16s %9s runs %7s/s\n' "$t" "$runs" "$rate"
  else
    failed=1
    echo "fuzz: $t found a fault (log: $log; input in $findings/):" >&2
    grep -m 5 -E 'ERROR|runtime error|SUMMARY' "$log" >&2 || tail -n 5 "$log" >&2
  fi
done
exit $failed
