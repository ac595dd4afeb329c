#!/usr/bin/env bash
# The Debian package, made by scripts/package.sh from this build's programs: its files, its computed
# Depends and its version; installed into a throwaway root, the programs run from PATH, the manual
# pages read, the program shows its login dialog; purged, nothing of it is left; lintian finds no error.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$1"
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
passed=0
pass() { passed=$((passed + 1)); }

# --- build ---------------------------------------------------------------------------------------
deb="$(bash "$ROOT/scripts/package.sh" --no-build --build "$BUILD" --out "$WORK" 2>"$WORK/package.err")" \
  || { cat "$WORK/package.err"; fail "package.sh failed"; }
version="$("$BUILD/src/batch/quillary-batch" --version | sed -n 's/^quillary-batch //p')"
arch="$(dpkg --print-architecture)"
[ -n "$version" ] || fail "the built quillary-batch prints no version"
project="$(sed -n 's/^project(Quillary VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ "$version" = "$project" ] || fail "the program says $version, project(VERSION) $project"
[ "$deb" = "$WORK/quillary_${version}_${arch}.deb" ] || fail "package named $deb, not quillary_${version}_${arch}.deb"
[ "$(dpkg-deb -f "$deb" Package)" = quillary ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), program $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
pass

# --- files ---------------------------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/files"
expected=(/usr/bin/quillary /usr/bin/quillary-batch /usr/bin/quillary-admin /usr/share/applications/quillary.desktop
          /usr/share/icons/hicolor/scalable/apps/quillary.svg /usr/share/quillary/schema.sql
          /usr/share/doc/quillary/copyright /usr/share/doc/quillary/changelog.gz)
for f in "$ROOT"/data/upgrade/*.sql; do expected+=("/usr/share/quillary/upgrade/$(basename "$f")"); done
for f in "${expected[@]}"; do grep -qxF "$f" "$WORK/files" || fail "no $f in the package"; done
# Every program has its manual page.
programs=$(grep '^/usr/bin/.' "$WORK/files" | sed 's|^/usr/bin/||')
for p in $programs; do
  grep -qxF "/usr/share/man/man1/$p.1.gz" "$WORK/files" || fail "no manual page for $p"
done
dpkg-deb -x "$deb" "$WORK/x"
for p in $programs; do
  file="$WORK/x/usr/bin/$p"
  [ -x "$file" ] || fail "$p is not executable"
  readelf -S "$file" | grep -q '\.debug_info' && fail "$p is not stripped"
done
pass

# --- Depends: every library the programs load, by the package holding it, plus Qt's plugins ------
depends="$(dpkg-deb -f "$deb" Depends)"
dep_names=" $(printf '%s' "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/ //g' | sort -u | tr '\n' ' ') "
owner() { # the package of a library file, whichever of /lib and /usr/lib the database names
  local p="$1" alt
  alt="$(printf '%s' "$p" | sed 's|^/usr/lib/|/lib/|; t; s|^/lib/|/usr/lib/|')"
  { dpkg -S "$p" 2>/dev/null || dpkg -S "$(realpath "$p")" 2>/dev/null || dpkg -S "$alt" 2>/dev/null; } \
    | head -n1 | cut -d: -f1
}
for p in $programs; do
  file="$WORK/x/usr/bin/$p"
  ldd "$file" | grep -q 'not found' && fail "$p needs a library this machine lacks: $(ldd "$file" | grep 'not found')"
  needed="$(readelf -d "$file" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')"
  [ -n "$needed" ] || fail "$p names no library"
  while read -r soname path; do
    pkg="$(owner "$path")"
    [ -n "$pkg" ] || fail "no package holds $path ($soname, needed by $p)"
    case "$dep_names" in *" $pkg "*) ;; *) fail "Depends lacks $pkg (for $soname of $p): $depends" ;; esac
  done < <(ldd "$file" | awk -v needed="$needed" '
             BEGIN { n = split(needed, list, "\n"); for (i = 1; i <= n; i++) want[list[i]] = 1 }
             $2 == "=>" && $3 ~ /^\// && ($1 in want) { print $1, $3 }')
done
printf '%s' "$depends" | grep -Eq 'libqt6core6[^,]*\(>= ' || fail "Depends not versioned by dpkg-shlibdeps: $depends"
for plugin in libqt6sql6-mysql qt6-translations-l10n; do
  case "$dep_names" in *" $plugin "*) ;; *) fail "Depends lacks $plugin: $depends" ;; esac
done
printf 'Source: check\nBuild-Depends: %s\n' "$depends" >"$WORK/check.control"
dpkg-checkbuilddeps "$WORK/check.control" >"$WORK/check.out" 2>&1 \
  || { cat "$WORK/check.out"; fail "Depends is not satisfied on this machine"; }
pass

# --- install into a throwaway root ---------------------------------------------------------------
# The package has no maintainer scripts, so dpkg --root needs no chroot. Its Depends were checked
# against this machine above; the throwaway root holds no other package, hence --force-depends.
R="$WORK/root"
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/log"
: >"$R/var/lib/dpkg/status"
as_user=()
[ "$(id -u)" = 0 ] || as_user=(--force-not-root)
dpkg --root="$R" --log=/dev/null --force-depends "${as_user[@]}" -i "$deb" >"$WORK/dpkg.out" 2>&1 \
  || { cat "$WORK/dpkg.out"; fail "dpkg -i into the throwaway root failed"; }
[ "$(dpkg-query --admindir="$R/var/lib/dpkg" -W -f='${Status} ${Version}' quillary)" = "install ok installed $version" ] \
  || fail "not installed in the throwaway root"
pass

# --- the installed programs from PATH ------------------------------------------------------------
export PATH="$R/usr/bin:$PATH"
[ "$(command -v quillary-batch)" = "$R/usr/bin/quillary-batch" ] || fail "quillary-batch is not found on PATH"
mkdir -p "$WORK/home"
cd "$WORK/home"
mkdir -m 0700 "$WORK/run"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/run"
out="$(quillary-batch --help)" || fail "quillary-batch --help exits $?"
for word in budmonth sales dynamics export mail-report start-balances; do
  grep -q -- "$word" <<<"$out" || fail "--help does not name $word"
done
[ "$(quillary-batch --version)" = "quillary-batch $version" ] || fail "installed --version: $(quillary-batch --version)"
grep -q -- "--apply" <<<"$(quillary-admin --help)" || fail "quillary-admin --help does not name --apply"
pass

for p in $programs; do
  page="$R/usr/share/man/man1/$p.1.gz"
  text="$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -E UTF-8 -l "$page" 2>"$WORK/man.err")" || fail "man -l $p exits $?"
  [ -s "$WORK/man.err" ] && { cat "$WORK/man.err"; fail "man -l $p warns"; }
  grep -q "^NAME" <<<"$text" || fail "the page of $p has no NAME"
done
text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$R/usr/share/man/man1/quillary-batch.1.gz")"
for part in COMMANDS VIEWS ENVIRONMENT "EXIT STATUS" QUILLARY_PASSWORD_FILE "1-5  quillary-batch"; do
  grep -q -- "$part" <<<"$text" || fail "quillary-batch(1) lacks $part"
done
pass

# The program on a display of its own: the login dialog's window appears and the program still runs.
# (Offscreen, no window can be seen from outside: an error box would look like the dialog.)
exec 3>"$WORK/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$WORK/display")"
[ "$display" != ":" ] || { cat "$WORK/xvfb.log"; fail "Xvfb did not start"; }
DISPLAY="$display" QT_QPA_PLATFORM=xcb quillary >"$WORK/quillary.out" 2>&1 &
app=$!
PIDS+=($app)
if ! DISPLAY="$display" timeout 60 xdotool search --sync --onlyvisible --name '^Подключение к данным по реестру$' \
     >/dev/null 2>&1; then
  cat "$WORK/quillary.out"
  fail "the login dialog did not appear"
fi
kill -0 "$app" 2>/dev/null || { cat "$WORK/quillary.out"; fail "quillary ended"; }
pass

# --- purge ---------------------------------------------------------------------------------------
kill "$app"; wait "$app" 2>/dev/null
dpkg --root="$R" --log=/dev/null "${as_user[@]}" --purge quillary >"$WORK/dpkg.out" 2>&1 \
  || { cat "$WORK/dpkg.out"; fail "dpkg --purge failed"; }
dpkg-query --admindir="$R/var/lib/dpkg" -W quillary >/dev/null 2>&1 && fail "still known after the purge"
left="$(cd "$R" && find . -mindepth 1 -not -path './var' -not -path './var/log' -not -path './var/lib' \
          -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')"
[ -z "$left" ] || fail "left after the purge: $left"
pass

# --- lintian -------------------------------------------------------------------------------------
lintian_root=()
[ "$(id -u)" = 0 ] && lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on error "$deb" >"$WORK/lintian.out" 2>&1
rc=$?
cat "$WORK/lintian.out"
[ $rc = 0 ] || fail "lintian reports errors"
pass

echo "$passed passed, 0 failed"
