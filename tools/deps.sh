#!/usr/bin/env bash
# Installs the Debian packages vesk needs on Debian 12 or 13.
#   deps.sh run    what building and running the calculator needs
#   deps.sh test   that, plus every tool the tests, benchmarks and checks use,
#                  and the locales the decimal-comma tests run under
# Does nothing that is already done; uses sudo when not run as root.
set -euo pipefail

mode=${1:-test}
case "$mode" in
  run | test) ;;
  *)
    echo "usage: deps.sh run|test" >&2
    exit 2
    ;;
esac

# Building and running the program.
run_packages=(
  cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # Arial-compatible face for the two large labels
  fonts-liberation
)

# Tests, benchmarks, fuzzing and the package checks.
test_packages=(
  libgtest-dev libbenchmark-dev libx11-dev clang libclang-rt-dev clang-format
  # looking at the window
  xvfb xauth x11-utils xdotool imagemagick
  # accessibility bus for screen-reader checks
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-x11
  # locales for the decimal-comma runs
  locales
  # packaging and its checks (rsvg-convert remakes the 48x48 icon from the SVG)
  dpkg-dev file fakeroot lintian desktop-file-utils appstream librsvg2-bin
  # fresh chroots of each release for CI (tools/in-chroot.sh)
  debootstrap
)

packages=("${run_packages[@]}")
[ "$mode" = run ] || packages+=("${test_packages[@]}")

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
  # Wait for another apt run (an unattended upgrade, a parallel script)
  # instead of failing on its lock.
  apt_options=(-o DPkg::Lock::Timeout=600)
  as_root apt-get "${apt_options[@]}" update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" install -y \
    --no-install-recommends "${missing[@]}"
fi

[ "$mode" = test ] || exit 0

# pl_PL.UTF-8 gives the decimal comma; en_US.UTF-8 the decimal point. They are
# enabled in /etc/locale.gen, so the locales package's next locale-gen (on an
# upgrade) builds them again instead of dropping them.
missing_locales=()
for wanted in pl_PL en_US; do
  locale -a 2>/dev/null | grep -qix "${wanted}.utf-\?8" || missing_locales+=("$wanted")
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  for wanted in pl_PL en_US; do
    if grep -q "^# *${wanted}.UTF-8 UTF-8" /etc/locale.gen; then
      as_root sed -i "s/^# *\(${wanted}.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^${wanted}.UTF-8 UTF-8" /etc/locale.gen; then
      echo "${wanted}.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    fi
  done
  as_root locale-gen
fi
