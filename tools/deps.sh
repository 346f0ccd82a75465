#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages vesk needs on Debian 12 or 13.
#   deps.sh run    what building and running the calculator needs
#   deps.sh web    what building and serving the web page needs
#   deps.sh release  both, plus what making a release needs (tools/release.sh)
#   deps.sh test   all of these, plus every tool the tests, benchmarks and checks use,
#                  and the locales the decimal-comma tests run under
# Does nothing that is already done; uses sudo when not run as root.
set -euo pipefail

mode=${1:-test}
case "$mode" in
  run | web | release | test) ;;
  *)
    echo "usage: deps.sh run|web|release|test" >&2
    exit 2
    ;;
esac

# Building and running the program.
run_packages=(
  cmake ninja-build g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # Arial-compatible face for the two large labels
  fonts-liberation
  # the interface face: without it fontconfig's sans-serif falls to Liberation Mono
  fonts-dejavu-core
  # Qt's native platform for Wayland sessions
  qt6-wayland
  # correctly rounded reading of doubles, header-only
  libfast-float-dev
  # Qt's own texts (the fields' context menu, standard buttons) in Polish
  qt6-translations-l10n
  # asking the X server whether it answers before Qt starts
  libxcb1-dev
)

# A release: the tracked source from git, the package's dependencies computed
# by dpkg-shlibdeps (dpkg-dev), which asks `file` what each file is.
release_packages=(git dpkg-dev file)

# Tests, benchmarks, fuzzing and the package checks.
test_packages=(
  libgtest-dev libbenchmark-dev libx11-dev clang libclang-rt-dev
  # the C++ style of .clang-format
  clang-format
  # the core's tests with libc++, GoogleTest built from its sources with it
  libc++-dev libc++abi-dev googletest
  # looking at the window; setxkbmap for the Polish keyboard layout
  xvfb xauth x11-utils x11-xkb-utils xdotool imagemagick
  # the window under GNOME's platform theme with a large desktop font
  qt6-gtk-platformtheme
  # accessibility bus for screen-reader checks
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-x11
  # a headless Wayland compositor for the Wayland run
  weston
  # the Orca screen reader run headless: its speech server and a window manager
  orca speech-dispatcher openbox
  # locales for the decimal-comma runs
  locales
  # packaging and its checks (rsvg-convert remakes the 48x48 icon from the SVG)
  dpkg-dev file fakeroot lintian desktop-file-utils appstream librsvg2-bin
  # hardening-check, on the packaged program
  devscripts
  # fresh chroots of each release for CI (tools/in-chroot.sh)
  debootstrap
  # instruction counts in the benchmarks (callgrind)
  valgrind
)

# The web page: clang with the WebAssembly builds of the C and C++ libraries.
# Those come per clang version, so the release's own clang is installed first
# and the rest follows its major version (14 on Debian 12, 19 on Debian 13):
# wasm-ld from lld, llvm-ar for the link-time-optimized archives.
web_packages=(cmake ninja-build make libfast-float-dev clang wasi-libc
  # the page's PNG icons, drawn from the SVG icon
  librsvg2-bin
  # serving it on localhost (tools/serve-web.sh)
  python3
)
web_versioned_packages=(lld-VERSION llvm-VERSION libc++-VERSION-dev-wasm32 libc++abi-VERSION-dev-wasm32
  libclang-rt-VERSION-dev-wasm32)

# The web page's tests: the system's Chromium, driven from Node (npm ci gets
# the driver and axe-core). Debian's nodejs and npm only where no Node is
# installed: its npm conflicts with a Node installed from elsewhere.
web_test_packages=(chromium
  # the two other engines: Firefox ESR (driven over WebDriver BiDi) and
  # WebKitGTK's MiniBrowser with its WebDriver (on Debian 13 a transitional
  # name for webkitgtk-webdriver; both bring MiniBrowser in libwebkit2gtk-4.1-0)
  firefox-esr webkit2gtk-driver
)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  web_test_packages+=(nodejs npm)
fi

# shellcheck source=tools/lib.sh
. "$(dirname "$0")/lib.sh"

install_missing() {
  local missing=() package status
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  # Wait for another apt run (an unattended upgrade, a parallel script)
  # instead of failing on its lock.
  local apt_options=(-o DPkg::Lock::Timeout=600)
  as_root apt-get "${apt_options[@]}" update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" install -y \
    --no-install-recommends "${missing[@]}"
}

case "$mode" in
  run) install_missing "${run_packages[@]}" ;;
  web) install_missing "${web_packages[@]}" ;;
  release) install_missing "${run_packages[@]}" "${web_packages[@]}" "${release_packages[@]}" ;;
  test)
    install_missing "${run_packages[@]}" "${web_packages[@]}" "${release_packages[@]}" \
      "${test_packages[@]}" "${web_test_packages[@]}"
    ;;
esac
if [ "$mode" != run ]; then
  clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  install_missing "${web_versioned_packages[@]//VERSION/$clang_major}"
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
