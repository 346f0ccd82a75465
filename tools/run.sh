#!/usr/bin/env bash
# Builds the calculator on a fresh Debian machine and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
cmake --preset default
cmake --build --preset default -j "${VESK_JOBS:-$(nproc)}" --target vesk
exec build/vesk
