#!/usr/bin/env bash
# Makes the README's picture, docs/bmedit.png (or the PNG given), from a real run of
# build/bmedit: the demo game is edited in a private tmux server, the pane is captured with
# its colours, tools/cells-to-html.pl lays the cells out as HTML, and headless Chromium
# takes the screenshot. Needs what "tools/install-deps.sh picture" installs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
output=$(realpath -m "${1:-docs/bmedit.png}")

if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset release -DBMEDIT_TESTS=OFF > /dev/null
fi
cmake --build --preset release --target bmedit -j "$(nproc 2>/dev/null || echo 2)" > /dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/bmedit-picture-XXXXXX")
server="bmedit-picture-$$"
tmux_() { tmux -u -L "$server" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The run: the demo game, in the Shield Level field with a value being typed.
cp -R examples/demo-game "$scratch/game"
tmux_ new-session -d -x 80 -y 25 \
  "LC_ALL=C.UTF-8 '$root/build/bmedit' '$scratch/game'; sleep 60"
wait_for() {
  for _ in $(seq 200); do
    tmux_ capture-pane -p -t 0 | grep -q "$1" && return 0
    sleep 0.05
  done
  echo "the editor never showed '$1'" >&2
  tmux_ capture-pane -p -t 0 >&2
  exit 1
}
wait_for "Higher Limit = 19"
tmux_ send-keys -t 0 Down Down
wait_for "Higher Limit = 255"
tmux_ send-keys -t 0 End BSpace 3
sleep 0.3
tmux_ capture-pane -e -N -p -t 0 > "$scratch/capture"
read -r cursor_x cursor_y < <(tmux_ display-message -p -t 0 '#{cursor_x} #{cursor_y}')
tmux_ send-keys -t 0 C-c
perl tools/cells-to-html.pl "$scratch/capture" "$cursor_x" "$cursor_y" > "$scratch/screen.html"

# 80 columns of 12 pixels and 25 rows of 24, with a margin of 12 on every side.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # Chromium refuses root without it
chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --hide-scrollbars "${sandbox[@]}" \
  --user-data-dir="$scratch/profile" --window-size=988,624 \
  --screenshot="$scratch/bmedit.png" "file://$scratch/screen.html" > "$scratch/chromium.log" 2>&1 ||
  { cat "$scratch/chromium.log" >&2; exit 1; }
[ -s "$scratch/bmedit.png" ] || { cat "$scratch/chromium.log" >&2; exit 1; }
mkdir -p "$(dirname "$output")"
mv "$scratch/bmedit.png" "$output"
echo "Wrote $output"
