#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page on a fresh Debian 12 or 13 machine and serves it on
# http://127.0.0.1:$VESK_WEB_PORT/ (8000 by default) until stopped (Ctrl+C).
# Installs only what building and serving need.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${VESK_WEB_PORT:-8000}
bash tools/deps.sh web
cmake --preset web
cmake --build --preset web -j "${VESK_JOBS:-$(nproc)}"
exec python3 tools/serve_site.py --port "$port" build-web/site
