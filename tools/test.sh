#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test on a fresh Debian 12 or 13 machine: the whole
# CTest suite in parallel, once normally and once under AddressSanitizer and
# UndefinedBehaviorSanitizer; the toolkit-free core's suite with clang and
# libc++; the web page's tests (the core against its WebAssembly build, the
# page in Chromium, Firefox ESR and WebKit); then a bounded fuzz run of the
# evaluation and the Debian package's round trip (build, lintian, then install,
# start and remove in a throwaway copy of the system).
set -euo pipefail
cd "$(dirname "$0")/.."

# Ninja builds on every core and CTest runs as many tests at once, or each
# VESK_JOBS at a time.
export CTEST_PARALLEL_LEVEL=${VESK_JOBS:-$(nproc)}
[ -z "${VESK_JOBS:-}" ] || export CMAKE_BUILD_PARALLEL_LEVEL=$VESK_JOBS
fuzz_seconds=${VESK_FUZZ_SECONDS:-60}

bash tools/deps.sh test

# Each step says how long it took, for the figures in CONTRIBUTING.md.
started=$SECONDS
took() { echo "== $1 took $((SECONDS - started)) s"; started=$SECONDS; }

echo "== Build and test"
cmake --workflow --preset default
took "the default workflow"

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset sanitize
took "the sanitize workflow"

echo "== Build and test the core with clang and libc++"
cmake --workflow --preset libcxx
took "the libcxx workflow"

echo "== Build and test the web page (Node; Chromium, Firefox ESR and WebKit)"
# npm keeps its download cache in the build tree, not in the home folder.
npm_config_cache="$PWD/build-npm-cache" npm ci --no-audit --no-fund
cmake --workflow --preset web-test
took "npm ci and the web-test workflow"

echo "== Fuzz the evaluation for ${fuzz_seconds} s"
cmake --workflow --preset fuzz
work_corpus=$(mktemp -d)
trap 'rm -rf "$work_corpus"' EXIT
# Any finding (crash, sanitizer report, failed check) ends libFuzzer non-zero.
build-fuzz/fuzz/vesk_evaluation_fuzzer -max_total_time="$fuzz_seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$work_corpus" fuzz/corpus
echo "Fuzz run clean"
took "the fuzz build and run"

echo "== Debian package round trip"
bash tools/check-package.sh
took "the package round trip"
