#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
# The list is complete for a machine that has none of them: apt-get runs with
# --no-install-recommends, so every package a find_package() needs is named here.
set -uo pipefail

QUILLARY_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev libxkbcommon-dev qt6-charts-dev libqt6sql6-mysql libgl-dev
  qt6-translations-l10n
  libcurl4-openssl-dev libmariadb-dev
  mariadb-server mariadb-client
  galera-4 rsync iproute2 procps  # ./test.sh --cluster: Galera nodes, their rsync state transfer (ss, ps)
  python3 python3-aiosmtpd openssl  # openssl: the mail tests make their own certificate
  fonts-dejavu-core
  libxlsxwriter-dev zlib1g-dev  # xlsxwriter.pc links -lz; its -dev package does not pull zlib in
  poppler-utils python3-xlrd python3-openpyxl libreoffice-calc-nogui libreoffice-writer-nogui
  dpkg-dev lintian man-db  # scripts/package.sh: dpkg-deb, dpkg-shlibdeps; the package test
  xvfb xdotool             # the package test sees the installed program's login dialog on a display
)

missing=()
for pkg in "${QUILLARY_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps.sh: not root and no sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null 2>&1 || echo "deps.sh: apt-get update failed; trying the package lists at hand" >&2
for pkg in "${missing[@]}"; do
  if [ -z "$(apt-cache policy "$pkg" 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v '(none)')" ]; then
    echo "deps.sh: package $pkg cannot be installed: no candidate in the package lists" >&2
    exit 1
  fi
done
if ! log=$($SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" 2>&1); then
  printf '%s\n' "$log" | tail -n 20 >&2
  echo "deps.sh: installing ${missing[*]} failed (see above)" >&2
  exit 1
fi
