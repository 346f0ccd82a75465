#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the start-up benchmark in a fresh Xvfb and prints the calculator's time,
# memory and instructions to first paint as ratios of the floor's (targets: 1.2
# in time, 1.03 in memory, 1.10 in instructions). The times swing with the
# machine's load; the instruction counts (instructions.sh) repeat to 0.2%.
# Usage: bench/startup/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/bench/startup/vesk_startup_bench" --benchmark_out="$out" --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
m = next(r for r in runs if r.get("aggregate_name") == "median")
print(f"median time to mapped: vesk {m['real_time']:.1f} ms, floor {m['floor_ms']:.1f} ms, "
      f"ratio {m['time_ratio']:.2f} (target 1.2)")
print(f"median RSS once shown: vesk {m['rss_KiB']:.0f} KiB, floor {m['floor_rss_KiB']:.0f} KiB, "
      f"ratio {m['rss_ratio']:.3f} (target 1.03)")
PY
xvfb-run -a -s "-screen 0 1024x768x24" bash "$(dirname "$0")/instructions.sh" "$build" >"$out"
vesk=$(sed -n 's/^vesk //p' "$out")
floor=$(sed -n 's/^floor //p' "$out")
ratio=$(sed -n 's/^ratio //p' "$out")
echo "instructions to first paint: vesk $vesk, floor $floor, ratio $ratio (target 1.10)"
