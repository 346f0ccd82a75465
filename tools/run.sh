#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the calculator on a fresh Debian 12 or 13 machine and starts it.
# Installs only what building and running need; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh run
cmake --preset app
cmake --build --preset app -j "${VESK_JOBS:-$(nproc)}" --target vesk
exec build-app/vesk "$@"
