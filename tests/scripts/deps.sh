#!/usr/bin/env bash
# deps.sh names a package it cannot install in one clear line and fails.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
COPY="$(mktemp)"
trap 'rm -f "$COPY"' EXIT
sed 's/^  fonts-dejavu-core$/  fonts-dejavu-core quillary-no-such-package/' "$ROOT/scripts/deps.sh" >"$COPY"
grep -q quillary-no-such-package "$COPY" || { echo "FAIL: the package list moved"; exit 1; }
out=$(bash "$COPY" 2>&1) && { echo "FAIL: deps.sh succeeded"; exit 1; }
printf '%s\n' "$out" | grep -q '^deps.sh: package quillary-no-such-package cannot be installed' \
  || { echo "FAIL: no clear line; it said:"; printf '%s\n' "$out"; exit 1; }
echo "1 passed, 0 failed"
