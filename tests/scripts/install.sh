#!/usr/bin/env bash
# cmake --install puts the program, its desktop entry and its icon where a desktop finds them.
set -uo pipefail
BUILD="$1"
PREFIX="$(mktemp -d)"
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || fail "cmake --install failed"
[ -x "$PREFIX/bin/quillary" ] || fail "no program in bin"
[ -x "$PREFIX/bin/quillary-batch" ] || fail "no batch tool in bin"
desktop="$PREFIX/share/applications/quillary.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -q '^Exec=quillary' "$desktop" || fail "the desktop entry does not start the program"
grep -q '^Icon=quillary$' "$desktop" || fail "the desktop entry names no icon"
[ -f "$PREFIX/share/icons/hicolor/scalable/apps/quillary.svg" ] || fail "no icon"
echo "1 passed, 0 failed"
