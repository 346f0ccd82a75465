#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program as a distribution does: a plain configuration (no preset,
# so warnings stay warnings) with CTest's BUILD_TESTING=OFF, then installs it
# into a temporary prefix, and sees every compile command hardened. Fails if a tool that only tests use is present, since
# then the build would not prove that it does without them. Run it on a
# machine where only `tools/deps.sh run` has installed anything, such as a
# fresh chroot (.ci/run does so).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
. tools/lib.sh

# (python3 is no test: Qt's development packages bring it in through libvulkan-dev.)
for tool in xvfb-run Xvfb dbus-run-session dbus-daemon xdotool xprop appstreamcli \
  desktop-file-validate compare lintian clang; do
  ! command -v "$tool" >/dev/null || fail "$tool is installed; this check needs a machine without test tools"
done
for header in /usr/include/gtest /usr/include/benchmark; do
  [ ! -e "$header" ] || fail "$header is installed; this check needs a machine without test libraries"
done

build=$(mktemp -d)
prefix=$(mktemp -d)
trap 'rm -rf "$build" "$prefix"' EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$build" -j "${VESK_JOBS:-$(nproc)}"
# Without a distribution's flags, the project's own defaults harden the build.
check_hardened_compile_commands "$build"
[ -z "$(cd "$build" && ctest --show-only=json-v1 | grep '"name"' || true)" ] ||
  fail "tests are defined with BUILD_TESTING=OFF"
cmake --install "$build" --prefix "$prefix"
[ -x "$prefix/bin/vesk" ] || fail "no bin/vesk installed"
echo "The program alone builds and installs without any test tool"
