#!/usr/bin/env bash
# The configured manual page: no message of mandoc's lint at any level, and the project's
# version in its title line.
set -euo pipefail
manual=$1
version=$2
messages=$(mandoc -Tlint "$manual" 2>&1) || true
if [ -n "$messages" ]; then
  echo "$messages" >&2
  exit 1
fi
grep -q "^\.TH BMEDIT 1 \"[0-9-]*\" \"bmedit $version\"" "$manual" || {
  echo "the title line does not carry bmedit $version:" >&2
  grep '^\.TH' "$manual" >&2
  exit 1
}
echo "Manual page lint clean, version $version."
