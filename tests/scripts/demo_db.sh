#!/usr/bin/env bash
# The demo database of run.sh: an interrupted load is not taken for a complete one.
# Arguments: the demo generator. Uses the test server (QUILLARY_TEST_SOCKET) as root.
set -uo pipefail
DEMOGEN="$1"
source "$(dirname "$0")/../../scripts/mariadb.sh"
DIR="$(dirname "$QUILLARY_TEST_SOCKET")"
NAME=payreg_demo_script
fail() { echo "FAIL: $*"; exit 1; }

# A generator that dies half way, as a load interrupted by Ctrl+C does.
BROKEN="$(mktemp)"
trap 'rm -f "$BROKEN"' EXIT
printf '#!/bin/sh\n"%s" "$@" | head -c 200000\nexit 130\n' "$DEMOGEN" >"$BROKEN"
chmod +x "$BROKEN"

qdb_demo_build "$DIR" "$NAME" "$BROKEN" >/dev/null 2>&1 && fail "a broken load reported success"
qdb_demo_complete "$DIR" "$NAME" && fail "a half-made demo database counts as complete"

qdb_demo_build "$DIR" "$NAME" "$DEMOGEN" >/dev/null || fail "the rebuild failed"
qdb_demo_complete "$DIR" "$NAME" || fail "the rebuilt demo database is not complete"
users=$(qdb_sql "$DIR" -N -e "SELECT COUNT(*) FROM mysql.user WHERE User IN ('demo','viewer')")
[ "$users" -ge 2 ] || fail "the demo accounts are missing"
rows=$(qdb_sql "$DIR" "$NAME" -N -e "SELECT COUNT(*) FROM LevelList WHERE UserName IN ('demo','viewer')")
[ "$rows" = 2 ] || fail "the demo access records are missing"

qdb_sql "$DIR" -e "DROP DATABASE \`$NAME\`"
qdb_demo_complete "$DIR" "$NAME" && fail "a dropped database still counts as complete"
echo "1 passed, 0 failed"
