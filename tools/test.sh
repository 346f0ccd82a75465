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

jobs=${VESK_JOBS:-$(nproc)}
fuzz_seconds=${VESK_FUZZ_SECONDS:-60}

bash tools/deps.sh test

echo "== Build and test"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

echo "== Build and test the core with clang and libc++"
cmake --preset libcxx
cmake --build --preset libcxx -j "$jobs"
ctest --preset libcxx -j "$jobs"

echo "== Build and test the web page (Node; Chromium, Firefox ESR and WebKit)"
# npm keeps its download cache in the build tree, not in the home folder.
npm_config_cache="$PWD/build-npm-cache" npm ci --no-audit --no-fund
cmake --preset web-test
cmake --build --preset web-test -j "$jobs"
ctest --preset web-test -j "$jobs"

echo "== Fuzz the evaluation for ${fuzz_seconds} s"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
work_corpus=$(mktemp -d)
trap 'rm -rf "$work_corpus"' EXIT
# Any finding (crash, sanitizer report, failed check) ends libFuzzer non-zero.
build-fuzz/fuzz/vesk_evaluation_fuzzer -max_total_time="$fuzz_seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$work_corpus" fuzz/corpus
echo "Fuzz run clean"

echo "== Debian package round trip"
bash tools/check-package.sh
