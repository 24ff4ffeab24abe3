#!/usr/bin/env bash
# build_twice.sh SOURCE_DIR RESULT_DIR: tools/make-release.sh run twice on the checkout as it
# stands (its commit, with the changes to its tracked files committed on top in a first
# clone), from two clones in different directories, one after the other, the second as
# another user where this runs as root (nobody), with another time zone, locale and umask;
# every file of the two dist/ folders must be byte for byte the same. The first build's
# dist/ is left in RESULT_DIR/dist for the check of the archives.
set -euo pipefail
source_dir=$1
result=$2

fail() { echo "$*" >&2; exit 1; }

rm -rf "$result"
mkdir -p "$result"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bmedit-release-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Another user must reach the second clone's folder and the bundle it is cloned from.
chmod 755 "$scratch"

# The first clone: the commit, and the tracked files' changes as one more commit, so that
# the release is of what the rest of the test command tests.
first="$scratch/first"
git clone -q --no-hardlinks "$source_dir" "$first"
git -C "$first" checkout -q --detach "$(git -C "$source_dir" rev-parse HEAD)"
if ! git -C "$source_dir" diff --quiet HEAD; then
  git -C "$source_dir" diff --binary HEAD | git -C "$first" apply --index
  git -C "$first" -c user.name=release-test -c user.email=release-test@invalid \
      commit -q -m "The checkout's changes, for the release test"
  echo "Releasing the checkout's commit with its uncommitted changes."
fi
git -C "$first" bundle create -q "$scratch/release.bundle" HEAD
chmod 644 "$scratch/release.bundle"

# The second as another user: nobody, where this runs as root and nobody can read the bundle.
as_other=()
if [ "$(id -u)" -eq 0 ] && command -v runuser > /dev/null && id nobody > /dev/null 2>&1 &&
   runuser -u nobody -- test -r "$scratch/release.bundle"; then
  as_other=(runuser -u nobody --)
fi
second_parent="$scratch/elsewhere/a-longer-path"
mkdir -p "$second_parent"
if [ ${#as_other[@]} -gt 0 ]; then
  chown nobody "$second_parent"
  echo "The second build runs as nobody."
else
  echo "The second build runs as $(id -un): this test is not root, or nobody cannot read $scratch."
fi

started=$SECONDS
(cd "$first" && bash tools/make-release.sh) > "$scratch/first.log" 2>&1 ||
  { tail -40 "$scratch/first.log" >&2; fail "the first release build failed"; }
echo "First build: $((SECONDS - started)) s"

started=$SECONDS
"${as_other[@]}" env -i PATH="$PATH" HOME="$second_parent" TZ=Pacific/Kiritimati \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
    LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 bash -c '
  umask 077
  cd "$1"
  git clone -q "$2" bmedit
  cd bmedit
  bash tools/make-release.sh' release "$second_parent" "$scratch/release.bundle" \
    > "$scratch/second.log" 2>&1 ||
  { tail -40 "$scratch/second.log" >&2; fail "the second release build failed"; }
echo "Second build: $((SECONDS - started)) s"

a="$first/dist"
b="$second_parent/bmedit/dist"
[ "$(ls "$a")" = "$(ls "$b")" ] ||
  fail "the two builds made different files: $(ls "$a" | tr '\n' ' ') and $(ls "$b" | tr '\n' ' ')"
status=0
for file in "$a"/*; do
  name=$(basename "$file")
  if cmp -s "$file" "$b/$name"; then
    echo "Same: $name ($(stat -c %s "$file") bytes)"
    continue
  fi
  status=1
  echo "DIFFERENT: $name" >&2
  # What differs, as far as the members' listings show it.
  case "$name" in
    *.zip) diff <(zipinfo -l "$file") <(zipinfo -l "$b/$name") >&2 || true ;;
    *.tar.gz) diff <(tar -tvzf "$file") <(tar -tvzf "$b/$name") >&2 || true ;;
    *.deb) diff <(dpkg-deb -c "$file") <(dpkg-deb -c "$b/$name") >&2 || true
           diff <(dpkg-deb -I "$file") <(dpkg-deb -I "$b/$name") >&2 || true ;;
    *) diff "$file" "$b/$name" >&2 || true ;;
  esac
done
[ $status -eq 0 ] || fail "the two release builds differ"
cp -R "$a" "$result/dist"
echo "Both release builds made the same $(ls "$a" | wc -l) files."
