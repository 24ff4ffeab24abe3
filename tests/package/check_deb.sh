#!/usr/bin/env bash
# cpack -G DEB from the build: the package's name, fields and files, the unpacked program's
# --version, and lintian without errors.
set -euo pipefail
build=$1
version=$2
shift 2
# The programs for other systems that the build made, as their paths under the prefix.
extras=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$scratch/out") > "$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "cpack failed"; }
package="$scratch/out/bmedit_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { ls "$scratch/out" >&2; fail "no $package"; }

# The fields.
[ "$(dpkg-deb -f "$package" Package)" = bmedit ] || fail "Package field"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "Version field"
[ -n "$(dpkg-deb -f "$package" Section)" ] || fail "no Section field"
dpkg-deb -f "$package" Maintainer | grep -q '<.*@.*>' || fail "no Maintainer address"
dpkg-deb -f "$package" Depends | grep -q 'libc6' || fail "Depends not computed from the binary"
[ "$(dpkg-deb -f "$package" Description | wc -l)" -gt 2 ] || fail "no long description"

# The listing: the product's files and nothing else.
expected=$(printf '%s\n' usr/bin/bmedit usr/share/man/man1/bmedit.1.gz \
             usr/share/doc/bmedit/README.md usr/share/doc/bmedit/CHANGELOG.md \
             usr/share/doc/bmedit/copyright usr/share/doc/bmedit/changelog.gz \
             usr/share/doc/bmedit/docs/bmedit.png usr/share/doc/bmedit/docs/web.png \
             usr/share/doc/bmedit/docs/web-phone.png \
             usr/share/doc/bmedit/docs/terminal.md \
             usr/share/doc/bmedit/docs/dos.md usr/share/doc/bmedit/docs/windows.md \
             usr/share/doc/bmedit/docs/web.md usr/share/doc/bmedit/docs/maintaining.md \
             usr/share/doc/bmedit/docs/release.md \
             "${extras[@]/#/usr/}" | sort)
actual=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the package's files differ from the expected list"
fi
dpkg-deb -c "$package" | awk '$2 != "root/root" { bad = 1 } END { exit bad }' ||
  fail "files not owned by root"

# Unpacked, it runs.
dpkg-deb -x "$package" "$scratch/unpacked"
shown=$("$scratch/unpacked/usr/bin/bmedit" --version)
[ "$shown" = "bmedit $version" ] || fail "the unpacked bin/bmedit --version says '$shown'"
for extra in "${extras[@]}"; do
  cmp -s "$scratch/unpacked/usr/$extra" "$build/$(basename "$(dirname "$extra")")/$(basename "$extra")" ||
    fail "the packaged $extra is not the one the build made"
done
zcat "$scratch/unpacked/usr/share/man/man1/bmedit.1.gz" | grep -q "bmedit $version" ||
  fail "the packaged manual lacks the version"

# lintian's errors fail the test; its warnings are shown.
status=0
lintian --fail-on error "$package" > "$scratch/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian" || true
[ $status -eq 0 ] || fail "lintian reports errors (status $status)"
echo "The Debian package $(basename "$package") builds, unpacks, runs and has no lintian errors."
