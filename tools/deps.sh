#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and the
# Polish locale the decimal-comma tests run under. Does nothing that is
# already done; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libx11-dev
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
  # running and looking at the window
  fonts-liberation xvfb xauth x11-utils xdotool imagemagick
  # accessibility bus for screen-reader checks
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-x11
  # locales for the decimal-comma runs
  locales
  # packaging and its checks (rsvg-convert remakes the 48x48 icon from the SVG)
  dpkg-dev file fakeroot lintian desktop-file-utils appstream librsvg2-bin
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# pl_PL.UTF-8 gives the decimal comma; en_US.UTF-8 the decimal point.
for wanted in pl_PL en_US; do
  if ! locale -a 2>/dev/null | grep -qix "${wanted}.utf-\?8"; then
    as_root localedef -i "$wanted" -f UTF-8 "${wanted}.UTF-8"
  fi
done
