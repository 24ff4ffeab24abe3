#!/usr/bin/env bash
# Builds the web page (build/web/) and serves it on 127.0.0.1 for a local try:
# bash tools/serve-web.sh [port]   (default 8080), then open the address it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake --preset release
cmake --build build --target bmedit_web -j "$(nproc 2>/dev/null || echo 2)"
exec node tools/static-server.mjs build/web "${1:-8080}"
