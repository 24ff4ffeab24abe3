#!/usr/bin/env bash
# Builds bmedit and starts it on a scratch copy of the demo game in examples/demo-game, so
# that the repository's own copy is never edited. Run it in a terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash tools/install-deps.sh build
# Only the program: the tests' packages are not installed here. A build directory that was
# configured before (by the test command, say) keeps its own choice.
if [ -f build/CMakeCache.txt ]; then
  cmake --preset release
else
  cmake --preset release -DBMEDIT_TESTS=OFF
fi
cmake --build --preset release --target bmedit -j "$(nproc 2>/dev/null || echo 2)"

game=$(mktemp -d "${TMPDIR:-/tmp}/bmedit-demo-XXXXXX")
cp -R examples/demo-game/. "$game"
echo "Editing a copy of the demo game: $game/userdata/USERS.DAT"
exec "$root/build/bmedit" "$game"
