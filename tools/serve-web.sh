#!/usr/bin/env bash
# Builds the web page (build/web/) and serves it on 127.0.0.1 for a local try:
# bash tools/serve-web.sh [port]   (default 8080), then open the address it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake --preset release
if ! grep -q '^BMEDIT_WEB:BOOL=ON' build/CMakeCache.txt; then
  echo "serve-web: build/ makes no web page: install clang, lld and binaryen" \
       "(bash tools/install-deps.sh), then configure again with -DBMEDIT_WEB=ON" >&2
  exit 1
fi
cmake --build build --target bmedit_web -j "$(nproc 2>/dev/null || echo 2)"
exec node tools/static-server.mjs build/web "${1:-8080}"
