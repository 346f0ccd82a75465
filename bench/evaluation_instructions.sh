#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per evaluation (valgrind's callgrind) of the calculator's
# evaluation and of its floor of bare steps, over the benchmark's short inputs
# and over typical angles, and their ratio. Counts repeat exactly, where the
# times of vesk_evaluation_bench swing with the machine's load.
# Usage: bench/evaluation_instructions.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
program=$build/bench/vesk_evaluation_instructions
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions per evaluation of `which` (vesk or floor) over `inputs`.
per_evaluation() {
  local which=$1 inputs=$2 evaluations
  evaluations=$(DEBUGINFOD_URLS='' valgrind --tool=callgrind --toggle-collect='*CountedEvaluations*' \
    --callgrind-out-file="$work/out" "$program" "$which" "$inputs" 2>"$work/log" |
    sed -n 's/^\([0-9]*\) evaluations.*/\1/p') || {
    cat "$work/log" >&2
    return 1
  }
  awk -v total="$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$work/out")" -v n="$evaluations" \
    'BEGIN { printf "%.0f\n", total / n }'
}

for inputs in short typical; do
  vesk=$(per_evaluation vesk $inputs)
  floor=$(per_evaluation floor $inputs)
  awk -v i="$inputs" -v v="$vesk" -v f="$floor" \
    'BEGIN { printf "instructions per evaluation, %s inputs: vesk %d, floor %d, ratio %.3f\n", i, v, f, v / f }'
done
