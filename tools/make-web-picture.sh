#!/usr/bin/env bash
# Makes the web guide's picture of the page, docs/web.png (or the PNG given): the browser
# tests of the page (ctest's web_page, in build/) run in headless Chromium, and the one that
# leaves the page in the middle of an edit screenshots it into the file. The tests write no
# picture unless asked like this. Needs what "tools/install-deps.sh picture" installs.
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/web.png}")

cmake --preset release -DBMEDIT_TESTS=ON -DBMEDIT_WEB=ON > /dev/null
cmake --build --preset release --target bmedit_web web_cases_export \
  -j "$(nproc 2>/dev/null || echo 2)" > /dev/null
if [ ! -f tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund > /dev/null)
fi

mkdir -p "$(dirname "$output")"
rm -f "$output"
log=$(mktemp "${TMPDIR:-/tmp}/bmedit-web-picture-XXXXXX")
trap 'rm -f "$log"' EXIT
BMEDIT_SCREENSHOT="$output" ctest --preset release -R '^web_page$' --output-on-failure > "$log" 2>&1 ||
  { cat "$log" >&2; exit 1; }
[ -s "$output" ] || { cat "$log" >&2; echo "the page's tests wrote no picture" >&2; exit 1; }
echo "Wrote $output"
