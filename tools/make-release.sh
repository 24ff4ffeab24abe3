#!/usr/bin/env bash
# bash tools/make-release.sh [OUTPUT_DIR]: the release of the commit that is checked out, in
# OUTPUT_DIR (default dist/): the Debian package, the .tar.gz of the installed tree, the
# archives for Windows, DOS and the web page, and SHA256SUMS over all of them. Built afresh in
# build-release/, reproducibly: the same commit gives the same bytes wherever, whenever and by
# whomever it is built (docs/release.md says how, and what the release test compares).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-dist}
case "$out" in /*) ;; *) out="$root/$out" ;; esac
build="$root/build-release"

fail() { echo "make-release.sh: $*" >&2; exit 1; }

for command in git cmake cpack dpkg-shlibdeps zip iconv gzip tar sha256sum; do
  command -v "$command" > /dev/null ||
    fail "$command is missing: tools/install-deps.sh installs what a release needs"
done
git rev-parse --verify -q HEAD > /dev/null || fail "not a git checkout: a release is made of a commit"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  fail "the checkout has changes that are not committed: commit them, or release a clean clone"

# What would differ between two machines, users or times is set here once: the time every
# tool writes is the commit's (SOURCE_DATE_EPOCH, the reproducible-builds convention), zip's
# DOS times are UTC, messages and sorting are the C locale's, and new files get the same modes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
unset LANGUAGE
umask 022
# CMake's own variable limits the build's jobs; every core by default.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2> /dev/null || echo 2)}
stamp="@$SOURCE_DATE_EPOCH"

rm -rf "$build" "$out"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBMEDIT_TESTS=OFF -DBMEDIT_TERMINAL=ON \
      -DBMEDIT_DOS=ON -DBMEDIT_WINDOWS=ON -DBMEDIT_WEB=ON
cmake --build "$build" -j "$jobs"
# The version and its date, as the build took them from the top CMakeLists.txt.
version=$(sed -n 's/^version=//p' "$build/bmedit-lists.sh")
release_date=$(sed -n 's/^release_date=//p' "$build/bmedit-lists.sh")
[ -n "$version" ] && [ -n "$release_date" ] || fail "the build states no version or release date"
for made in "$build/bmedit" "$build/dos/BMEDIT.COM" "$build/windows/bmedit.exe" \
            "$build/web/index.html"; do
  [ -f "$made" ] || fail "the build made no $made: a release needs every platform's compiler"
done

mkdir -p "$out"
# The Debian package, as cpack makes it from the installed tree (its owners root, its times
# the commit's).
(cd "$build" && cpack -G DEB -B "$build/packages" && cpack -G TGZ -B "$build/packages")
cp "$build/packages/bmedit_${version}_"*.deb "$out/"
# The .tar.gz of the same tree: cpack's own gives its files the owner of the build, so the
# tree that cpack staged for it is packed again by GNU tar, in the order of the names, owned
# by root, with the commit's time, and compressed without gzip's name and time.
staged=$(echo "$build/packages/_CPack_Packages/"*/TGZ/"bmedit-$version-"*/)
staged=${staged%/}
[ -d "$staged" ] || fail "cpack staged no tree for the .tar.gz"
tar -C "$(dirname "$staged")" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="$stamp" -cf - "$(basename "$staged")" | gzip -9n > "$out/$(basename "$staged").tar.gz"

stage="$build/stage"
texts="$build/release-texts"
mkdir -p "$stage/windows" "$stage/dos" "$stage/web"
# Windows: the program, what a player does with it, the licence; texts in CR LF.
cp "$build/windows/bmedit.exe" "$texts/README.TXT" "$texts/LICENSE.TXT" "$stage/windows/"
# DOS: 8.3 names, the texts in code page 437 and CR LF.
cp "$build/dos/BMEDIT.COM" "$texts/LICENSE.TXT" "$stage/dos/"
iconv -f UTF-8 -t CP437 "$texts/BMEDIT.TXT.utf8" > "$stage/dos/BMEDIT.TXT"
# The web page as served, with its response headers for the usual static hosts: its own
# Content-Security-Policy (from the page) among them.
cp "$build/web/"* "$stage/web/"
policy=$(grep -o 'content="default-src[^"]*"' "$build/web/index.html" | sed 's/^content="//; s/"$//')
[ -n "$policy" ] || fail "no Content-Security-Policy in the page's index.html"
sed "s|@BMEDIT_PAGE_CSP@|$policy|" packaging/release/_headers.in > "$stage/web/_headers"
sed "s|@BMEDIT_PAGE_CSP@|$policy|" packaging/release/htaccess.in > "$stage/web/.htaccess"

# zip_folder FOLDER ARCHIVE: the folder's files at the archive's top, in the order of their
# names, each with the commit's time, mode 644 (755 for programs) and no owner or other extra
# fields (-X), no entries for folders (-D).
zip_folder() {
  local folder=$1 archive=$2
  (
    cd "$folder"
    find . -type f | sed 's|^\./||' | sort > "$build/members"
    while IFS= read -r member; do
      case "$member" in *.exe | *.COM) chmod 755 "$member" ;; *) chmod 644 "$member" ;; esac
      touch -d "$stamp" "$member"
    done < "$build/members"
    rm -f "$archive"
    zip -q -X -D -9 "$archive" -@ < "$build/members"
  )
}
zip_folder "$stage/windows" "$out/bmedit-$version-windows.zip"
zip_folder "$stage/dos" "$out/bmedit-$version-dos.zip"
zip_folder "$stage/web" "$out/bmedit-$version-web.zip"

(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip > SHA256SUMS)
echo "The release of bmedit $version ($release_date), commit $(git rev-parse --short HEAD), in $out:"
(cd "$out" && ls -l)
