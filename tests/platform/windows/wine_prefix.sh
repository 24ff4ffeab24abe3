#!/bin/sh
# wine_prefix.sh setup|cleanup WINE_DIRECTORY: the Wine prefix of one test run, as CTest
# fixtures. "setup" makes a fresh prefix (wineboot -i) and leaves a persistent wineserver
# running, so that every suite after it starts Wine warm; "cleanup" stops that server.
set -eu
action=$1
directory=$2
export HOME="$directory/home"
export WINEPREFIX="$directory/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
case "$action" in
  setup)
    wineserver -k 2>/dev/null || true
    rm -rf "$directory"
    mkdir -p "$HOME"
    wineboot -i
    wineserver -w
    # Its own output goes nowhere: it outlives this script, and whoever reads the script's
    # output (CTest) would wait for it.
    wineserver -p </dev/null >/dev/null 2>&1
    # The first program on a new prefix starts Wine's services; it does so here, once.
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1
    ;;
  cleanup)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "usage: wine_prefix.sh setup|cleanup WINE_DIRECTORY" >&2
    exit 2
    ;;
esac
