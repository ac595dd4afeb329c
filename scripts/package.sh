#!/usr/bin/env bash
# Builds the Debian package quillary_<version>_<arch>.deb for the workstations.
#   scripts/package.sh                     Release build in build-release/ (hardened flags), then the package
#   scripts/package.sh --build DIR         the same with another build folder
#   scripts/package.sh --no-build --build DIR
#                                          package what DIR holds as it stands (the tests use their build)
#   --out DIR                              where the .deb goes (default: the build folder)
# Every file comes from the build's install rules (cmake --install), so a program that gets
# install(TARGETS ...) is in the package without a change here. Prints the package's path.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-release"
OUT=""
DO_BUILD=1

while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD="$(realpath -m "$2")"; shift 2 ;;
    --out) OUT="$(realpath -m "$2")"; shift 2 ;;
    --no-build) DO_BUILD=0; shift ;;
    *) echo "usage: scripts/package.sh [--build DIR] [--no-build] [--out DIR]" >&2; exit 2 ;;
  esac
done
OUT="${OUT:-$BUILD}"

MAINTAINER="Quillary developers <asu@kolobra.example>"
# Loaded by Qt at run time, so no ELF header names them and dpkg-shlibdeps cannot see them:
# the MySQL/MariaDB driver of Qt SQL and the Russian texts of Qt's own dialogs.
PLUGIN_DEPENDS="libqt6sql6-mysql, qt6-translations-l10n"

if [ "$DO_BUILD" = 1 ]; then
  # Debian's hardening flags (fortify, stack protector, relro, bindnow); no -g: the binaries
  # are stripped. The file prefix map keeps the build folder's path out of the binaries.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cxxflags="$(cd "$ROOT" && dpkg-buildflags --get CPPFLAGS) $(cd "$ROOT" && dpkg-buildflags --get CXXFLAGS)"
  cxxflags="$(printf '%s' "$cxxflags" | sed 's/\(^\| \)-g\( \|$\)/ /')"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
fi

[ -f "$BUILD/CMakeCache.txt" ] || { echo "package.sh: $BUILD is no configured build folder" >&2; exit 1; }
# The one version: project(VERSION) of CMakeLists.txt, as the program shows it.
VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
[ -n "$VERSION" ] || { echo "package.sh: no project version in $BUILD/CMakeCache.txt" >&2; exit 1; }
ARCH="$(dpkg --print-architecture)"
DEB="$OUT/quillary_${VERSION}_${ARCH}.deb"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# The staging folder where dpkg-shlibdeps expects a package's files: debian/<package>.
STAGE="$WORK/debian/quillary"
umask 022
DESTDIR="$STAGE" cmake --install "$BUILD" --prefix /usr >/dev/null

# The ELF files, stripped as Debian's packaging tools strip them.
elves=()
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$f")
done < <(find "$STAGE" -type f -print0)
[ ${#elves[@]} -gt 0 ] || { echo "package.sh: no program was installed from $BUILD" >&2; exit 1; }
strip --remove-section=.comment --remove-section=.note --strip-unneeded "${elves[@]}"

# The manual pages compressed, the documents Debian asks of every package.
find "$STAGE/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
DOC="$STAGE/usr/share/doc/quillary"
mkdir -p "$DOC"
cp "$ROOT/data/debian/copyright" "$DOC/copyright"
stamp="$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)"
{
  printf 'quillary (%s) unstable; urgency=medium\n\n' "$VERSION"
  printf '  * Release %s.\n\n' "$VERSION"
  printf ' -- %s  %s\n' "$MAINTAINER" "$(LC_ALL=C date -u -R -d "@$stamp")"
} | gzip -9n >"$DOC/changelog.gz"
find "$STAGE" -type d -exec chmod 0755 {} +
find "$STAGE" -type f -exec chmod go-w {} +

# Depends: the libraries of every ELF file in the package, as dpkg-shlibdeps finds them (it
# knows the package's root by its DEBIAN folder).
mkdir -p "$STAGE/DEBIAN"
printf 'Source: quillary\n\nPackage: quillary\nArchitecture: any\n' >"$WORK/debian/control"
relative=("${elves[@]#"$WORK"/}")
shlibs="$(cd "$WORK" && dpkg-shlibdeps -O "${relative[@]/#/-e}" | sed -n 's/^shlibs:Depends=//p')"
[ -n "$shlibs" ] || { echo "package.sh: dpkg-shlibdeps found no libraries" >&2; exit 1; }

(cd "$STAGE" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
  >"$STAGE/DEBIAN/md5sums"
cat >"$STAGE/DEBIAN/control" <<EOF
Package: quillary
Version: $VERSION
Architecture: $ARCH
Maintainer: $MAINTAINER
Installed-Size: $(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
Depends: $shlibs, $PLUGIN_DEPENDS
Section: misc
Priority: optional
Description: payment register client for a company with many branches
 Quillary shows the treasury how much money each branch holds at the start
 of the day, which payments it asks to make and what income it expects;
 payments are allowed or forbidden one by one and a branch's day is
 approved with a mail notice. It analyses bank statements, budgets, the
 monthly payment calendar, the cash desk, sales and customer debts. All
 data lives in one MySQL or MariaDB database.
 .
 The package holds the desktop program quillary, the headless tool
 quillary-batch for computations, reports and mail from cron, the
 administrator's quillary-admin that makes the database server enforce
 each login's rights, and the database schema with its upgrade statements
 under /usr/share/quillary.
EOF
chmod 0644 "$STAGE/DEBIAN/control" "$STAGE/DEBIAN/md5sums"

mkdir -p "$OUT"
dpkg-deb --root-owner-group -Zxz --build "$STAGE" "$DEB" >/dev/null
echo "$DEB"
