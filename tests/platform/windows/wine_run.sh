#!/bin/sh
# wine_run.sh WINE_DIRECTORY PROGRAM [ARGUMENT...]: runs a Windows program under Wine in the
# test run's own prefix (WINE_DIRECTORY/prefix, made by wine_prefix.sh), with no display and
# no Wine diagnostics. The Windows build's cross-compiling emulator, and the end-to-end runs.
directory=$1
shift
export HOME="$directory/home"
export WINEPREFIX="$directory/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
