#!/usr/bin/env bash
# Installs, idempotently, every Debian package the build, the tests and the demo need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3 libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu poppler-utils xvfb xauth valgrind locales
  libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  postgresql-15 postgresql-15-orafce
  clang libclang-rt-14-dev
  libxlsxwriter-dev python3-openpyxl
  at-spi2-core python3-pyatspi dbus dbus-x11 xdotool x11-utils

)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The plants run under pt_BR.UTF-8: the suites that format, parse, print or export run
# under it too (and es_ES.UTF-8 is at hand to try by hand).
for l in pt_BR es_ES; do
  if ! locale -a 2>/dev/null | grep -qix "$l.utf8"; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO localedef -i "$l" -f UTF-8 "$l.UTF-8"
  fi
done
