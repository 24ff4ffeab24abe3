#!/usr/bin/env bash
# check_archives.sh DIST VERSION RELEASE_DATE: the release that build_twice.sh left, each
# archive unpacked and tried where its players use it. The sums; the Debian package installed
# by dpkg (into a root of its own) and removed again, and lintian on it; the .tar.gz; the
# Windows zip's bmedit.exe under Wine and the terminal program of the .tar.gz on a copy of
# the demo game, alone on its console as a double click starts it, saving the same file; the
# DOS zip's BMEDIT.COM in DOSBox and the web zip's page in Chromium on 127.0.0.1, each on a
# case of the case table with its runner's every check; the texts in CR LF, the DOS one in
# code page 437; and the version and its date the same everywhere.
# The environment names the tools (as tests/release/CMakeLists.txt sets it): SOURCE_DIR,
# WINE_RUN and WINE_DIRECTORY, DOS_PROGRAM_TEST, NODE, and the web suites' BMEDIT_* variables.
set -euo pipefail
dist=$1
version=$2
release_date=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bmedit-archives-XXXXXX")
socket="bmedit-release-$$"
cleanup() {
  tmux -L "$socket" kill-server 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "$*" >&2; exit 1; }
checked() { echo "ok: $*"; }

arch=$(dpkg --print-architecture)
deb="bmedit_${version}_$arch.deb"
tgz="bmedit-$version-Linux.tar.gz"
windows="bmedit-$version-windows.zip"
dos="bmedit-$version-dos.zip"
web="bmedit-$version-web.zip"

# ---- The names and the sums ------------------------------------------------------------
expected=$(printf '%s\n' SHA256SUMS "$deb" "$tgz" "$windows" "$dos" "$web" | sort)
[ "$(ls "$dist" | sort)" = "$expected" ] || fail "dist holds $(ls "$dist" | tr '\n' ' ')"
(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || fail "SHA256SUMS does not hold"
[ "$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort)" = "$(printf '%s\n' "$deb" "$tgz" \
    "$windows" "$dos" "$web" | sort)" ] || fail "SHA256SUMS is not over the five archives"
checked "the five archives, named for version $version, and SHA256SUMS over them"

# ---- The Debian package: installed by dpkg, run, removed; lintian -------------------------
[ "$(dpkg-deb -f "$dist/$deb" Version)" = "$version" ] || fail "the package's Version field"
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
in_root=(dpkg --root="$root" --log=/dev/null --force-not-root --force-depends)
"${in_root[@]}" -i "$dist/$deb" > "$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log" >&2; fail "dpkg cannot install $deb"; }
[ "$("${in_root[@]}" -s bmedit | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "dpkg does not have the package installed"
shown=$("$root/usr/bin/bmedit" --version)
[ "$shown" = "bmedit $version" ] || fail "the installed bmedit --version says '$shown'"
zcat "$root/usr/share/man/man1/bmedit.1.gz" | grep -q "bmedit $version" ||
  fail "the installed manual lacks the version"
# The package's files as dpkg installed them, for the .tar.gz's below.
installed=$("${in_root[@]}" -L bmedit | while read -r path; do
  if [ -f "$root$path" ]; then echo "$path"; fi; done | sort)
"${in_root[@]}" -r bmedit > "$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log" >&2; fail "dpkg cannot remove bmedit"; }
left=$(find "$root" -type f ! -path "$root/var/*")
[ -z "$left" ] || fail "files left after dpkg -r: $left"
status=0
lintian --fail-on error,warning "$dist/$deb" > "$scratch/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian" || true
[ $status -eq 0 ] || fail "lintian reports errors or warnings (status $status)"
checked "$deb installs with dpkg, runs as version $version, removes cleanly, lintian clean"

# ---- The .tar.gz: the package's files ------------------------------------------------------
mkdir "$scratch/tgz"
tar -xzf "$dist/$tgz" -C "$scratch/tgz"
tree="$scratch/tgz/bmedit-$version-Linux"
[ -d "$tree" ] || fail "$tgz does not unpack into bmedit-$version-Linux/"
from_tgz=$(cd "$tree" && find . -type f | sed 's|^\.||' | sort)
# The same as the package's, but for what Debian alone wants: its compressed manual and changelog.
from_deb=$(echo "$installed" | sed 's|/man1/bmedit.1.gz$|/man1/bmedit.1|; \|/doc/bmedit/changelog.gz$|d' | sort)
if [ "$from_tgz" != "$from_deb" ]; then
  diff <(echo "$from_deb") <(echo "$from_tgz") >&2 || true
  fail "$tgz and $deb hold different files"
fi
shown=$("$tree/usr/bin/bmedit" --version)
[ "$shown" = "bmedit $version" ] || fail "the .tar.gz's bmedit --version says '$shown'"
grep -q "^\.TH BMEDIT 1 \"$release_date\" \"bmedit $version\"" "$tree/usr/share/man/man1/bmedit.1" ||
  fail "the manual's title line lacks the version or its date"
checked "$tgz holds the package's files; the manual says $version of $release_date"

# ---- Texts: CR LF throughout, ASCII or code page 437 -------------------------------------
# check_text FILE ENCODING: every line ends in CR LF and fits 79 columns, no other control
# character, and the file reads in ENCODING (ASCII, or CP437 where it holds more).
check_text() {
  local file=$1 encoding=$2
  [ -s "$file" ] || fail "$file is empty"
  LC_ALL=C awk '!/\r$/ || /\r./ || /[\001-\010\013\014\016-\037\177]/ { bad = 1 } END { exit bad }' "$file" ||
    fail "$file has a line without CR LF, or another control character"
  [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$file does not end with its line"
  iconv -f "$encoding" -t UTF-8 "$file" > "$scratch/text" || fail "$file is not $encoding"
  tr -d '\r' < "$scratch/text" | awk 'length($0) > 79 { bad = 1 } END { exit bad }' ||
    fail "$file has lines too wide for a DOS or Windows console"
}
# The licence, as the archives for Windows and DOS hold it: LICENSE in CR LF.
check_licence() {
  check_text "$1" ASCII
  tr -d '\r' < "$1" | cmp -s - "$SOURCE_DIR/LICENSE" || fail "$1 is not the licence"
}

# unzip_exactly ARCHIVE FOLDER MEMBER...: the archive holds exactly these members, no
# folders, and is unpacked into FOLDER.
unzip_exactly() {
  local archive=$1 folder=$2
  shift 2
  [ "$(zipinfo -1 "$dist/$archive" | sort)" = "$(printf '%s\n' "$@" | sort)" ] ||
    fail "$archive holds $(zipinfo -1 "$dist/$archive" | tr '\n' ' '), not $*"
  mkdir -p "$folder"
  unzip -q "$dist/$archive" -d "$folder"
}

# ---- The Windows zip ----------------------------------------------------------------------
unzip_exactly "$windows" "$scratch/windows" bmedit.exe README.TXT LICENSE.TXT
check_text "$scratch/windows/README.TXT" ASCII
grep -q "bmedit $version for Windows ($release_date)" "$scratch/windows/README.TXT" ||
  fail "README.TXT does not name version $version of $release_date"
check_licence "$scratch/windows/LICENSE.TXT"
shown=$(sh "$WINE_RUN" "$WINE_DIRECTORY" "$scratch/windows/bmedit.exe" --version < /dev/null)
[ "$shown" = "bmedit $version"$'\r' ] || fail "bmedit.exe --version under Wine says '$shown'"

# run_on_demo FOLDER PROGRAM...: PROGRAM (its last argument the game's folder) in a tmux pane
# of 80x25 on a fresh copy of the demo game in FOLDER; Esc once the form is up, any key at
# the prompt of a console of its own; the exit status in FOLDER/status.
run_on_demo() {
  local folder=$1
  shift
  mkdir -p "$folder/game"
  cp -Rp "$SOURCE_DIR/examples/demo-game/." "$folder/game"
  local command
  command="stty -isig; $(printf "'%s' " "$@") '$folder/game'; echo \$? > '$folder/status'"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s demo "$command; sleep 60"
  wait_for "$folder" "Higher Limit" 30
  tmux -L "$socket" send-keys -t demo Escape
  wait_for "$folder" "SaveGame successfully updated, enjoy!" 30
  # Alone on its console, bmedit.exe asks for a key before its window closes.
  if tmux -L "$socket" capture-pane -p -t demo | grep -q "Press any key to close this window."; then
    tmux -L "$socket" send-keys -t demo Enter
  fi
  local waited=0
  until [ -s "$folder/status" ]; do
    [ $waited -lt 300 ] || { tmux -L "$socket" capture-pane -p -t demo >&2; fail "$* did not end"; }
    sleep 0.1
    waited=$((waited + 1))
  done
  tmux -L "$socket" kill-server 2> /dev/null || true
  [ "$(cat "$folder/status")" = 0 ] || fail "$* ended with status $(cat "$folder/status")"
}

# wait_for FOLDER TEXT SECONDS: until the pane shows TEXT.
wait_for() {
  local tenths=$(($3 * 10))
  until tmux -L "$socket" capture-pane -p -t demo | grep -qF "$2"; do
    [ "$tenths" -gt 0 ] || { tmux -L "$socket" capture-pane -p -t demo >&2; fail "no '$2' in the pane"; }
    sleep 0.1
    tenths=$((tenths - 1))
  done
}

# Alone on its console (no launcher, nothing redirected), as a double click or a folder
# dropped on it starts it; and the terminal program of the .tar.gz with the same key.
run_on_demo "$scratch/windows-run" sh "$WINE_RUN" "$WINE_DIRECTORY" "$scratch/windows/bmedit.exe"
run_on_demo "$scratch/terminal-run" "$tree/usr/bin/bmedit"
saved="$scratch/windows-run/game/userdata/USERS.DAT"
cmp -s "$saved" "$scratch/terminal-run/game/userdata/USERS.DAT" ||
  fail "bmedit.exe and the terminal program saved the demo game differently"
[ "$(stat -c %Y "$saved")" = "$(stat -c %Y "$SOURCE_DIR/examples/demo-game/userdata/USERS.DAT")" ] ||
  fail "bmedit.exe did not keep the demo game's file time"
checked "$windows: bmedit.exe --version, and on the demo game under Wine as the terminal program"

# ---- The DOS zip --------------------------------------------------------------------------
unzip_exactly "$dos" "$scratch/dos" BMEDIT.COM BMEDIT.TXT LICENSE.TXT
for member in $(zipinfo -1 "$dist/$dos"); do
  [[ "$member" =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]] || fail "$member is no DOS 8.3 name"
done
check_text "$scratch/dos/BMEDIT.TXT" CP437
grep -q "bmedit $version for DOS ($release_date)" "$scratch/dos/BMEDIT.TXT" ||
  fail "BMEDIT.TXT does not name version $version of $release_date"
# Code page 437, not UTF-8: its box-drawing line is the byte C4.
LC_ALL=C grep -q $'\xc4\xc4\xc4' "$scratch/dos/BMEDIT.TXT" || fail "BMEDIT.TXT is not in code page 437"
check_licence "$scratch/dos/LICENSE.TXT"
BMEDIT_DOS_PROGRAM="$scratch/dos/BMEDIT.COM" BMEDIT_CASE=edit-and-save \
  "$DOS_PROGRAM_TEST" --gtest_filter='Cases/*' > "$scratch/dos.log" 2>&1 ||
  { cat "$scratch/dos.log" >&2; fail "the DOS zip's BMEDIT.COM fails its case in DOSBox"; }
grep -q '^\[  PASSED  \] [1-9]' "$scratch/dos.log" || { cat "$scratch/dos.log" >&2; fail "no DOS case ran"; }
checked "$dos: 8.3 names, BMEDIT.TXT in code page 437, BMEDIT.COM runs its case in DOSBox"

# ---- The web zip --------------------------------------------------------------------------
mkdir "$scratch/web"
unzip -q "$dist/$web" -d "$scratch/web"
page_files=$(cd "$BMEDIT_WEB_DIR" && { find . -maxdepth 1 -type f | sed 's|^\./||'
  printf '%s\n' _headers .htaccess; } | sort)
[ "$(zipinfo -1 "$dist/$web" | sort)" = "$page_files" ] ||
  fail "$web holds $(zipinfo -1 "$dist/$web" | tr '\n' ' ')"
grep -q "bmedit $version of $release_date" "$scratch/web/index.html" ||
  fail "the page does not show version $version of $release_date"
policy=$(grep -o 'content="default-src[^"]*"' "$scratch/web/index.html" | sed 's/^content="//; s/"$//')
grep -qF "Content-Security-Policy: $policy; frame-ancestors 'none'" "$scratch/web/_headers" ||
  fail "_headers lacks the page's own Content-Security-Policy"
grep -qF "Header set Content-Security-Policy \"$policy; frame-ancestors 'none'\"" "$scratch/web/.htaccess" ||
  fail ".htaccess lacks the page's own Content-Security-Policy"
BMEDIT_WEB_DIR="$scratch/web" BMEDIT_CASE=edit-and-save \
  "$NODE" --test --test-reporter=spec --test-timeout=100000 \
  "$SOURCE_DIR/tests/web/program_cases.test.mjs" > "$scratch/web.log" 2>&1 ||
  { cat "$scratch/web.log" >&2; fail "the web zip's page fails its case in Chromium"; }
grep -qE '^ℹ pass [1-9]' "$scratch/web.log" || { cat "$scratch/web.log" >&2; fail "no web case ran"; }
# And as a static host serves it, with its _headers, on the demo game.
RELEASE_WEB_DIR="$scratch/web" DEMO_FILE="$SOURCE_DIR/examples/demo-game/userdata/USERS.DAT" \
  EXPECTED_FILE="$scratch/terminal-run/game/userdata/USERS.DAT" \
  "$NODE" --test --test-reporter=spec --test-timeout=100000 \
  "$(dirname "$0")/web_headers.test.mjs" > "$scratch/web.log" 2>&1 ||
  { cat "$scratch/web.log" >&2; fail "the web zip's page fails under its own headers"; }
checked "$web: the page's files, version $version, its case in Chromium, the demo game under its headers"

echo "Every archive of bmedit $version checked on its platform."
