#!/usr/bin/env bash
# Makes the web guide's pictures of the page: docs/web.png (or the PNG given) in a desktop
# window and, beside it, web-phone.png on a phone held upright with touch only, both in the
# middle of an edit of the demo game (tools/make-web-pictures.mjs in headless Chromium). The
# tests write no picture. Needs what "tools/install-deps.sh picture" installs.
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/web.png}")

cmake --preset release -DBMEDIT_WEB=ON > /dev/null
cmake --build --preset release --target bmedit_web -j "$(nproc 2>/dev/null || echo 2)" > /dev/null
if [ ! -f tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund > /dev/null)
fi

mkdir -p "$(dirname "$output")"
BMEDIT_CHROMIUM=$(command -v chromium) node tools/make-web-pictures.mjs build/web "$output" \
  "$(dirname "$output")/web-phone.png"
