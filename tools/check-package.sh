#!/usr/bin/env bash
# The Debian package's round trip: build it with CPack, check its contents and
# lintian's verdict, install it with apt-get, start the installed program in a
# virtual X server, see its window, close it, and remove the package again.
# Leaves the system as it found it, also when a step fails.
#
# Usage: tools/check-package.sh        (builds in build-deb/, or $VESK_DEB_BUILD_DIR)
# Needs root or sudo for apt-get; tools/deps.sh installs the other tools.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_DEB_BUILD_DIR:-$root/build-deb}
caption="Vesk SIN COS TG CTG"
app_id=org.vesk.Vesk

# Everything the package may hold besides directories: no test programs,
# benchmarks, libraries or headers.
expected_files="./usr/bin/vesk
./usr/share/applications/$app_id.desktop
./usr/share/doc/vesk/changelog.gz
./usr/share/doc/vesk/copyright
./usr/share/icons/hicolor/16x16/apps/$app_id.png
./usr/share/icons/hicolor/32x32/apps/$app_id.png
./usr/share/icons/hicolor/48x48/apps/$app_id.png
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/man/man1/vesk.1.gz
./usr/share/metainfo/$app_id.metainfo.xml"

# shellcheck source=tools/x11-window.sh
. "$root/tools/x11-window.sh"

step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "check-package: $*" >&2
  exit 1
}
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
package_installed() {
  [ "$(dpkg-query -W -f='${Status}' vesk 2>/dev/null || true)" = "install ok installed" ]
}

# Inside the virtual X server: start the installed program and look at it.
if [ "${1:-}" = "--inside-x" ]; then
  x11_program_runtime

  # Away from the source tree, so nothing of the build can be picked up.
  cd "$runtime"
  XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb /usr/bin/vesk &
  program_pid=$!
  window=$(x11_wait_for_window "$program_pid" "$caption" 30) ||
    fail "no window \"$caption\" of /usr/bin/vesk was mapped within 30 s"
  echo "window $window mapped, caption \"$(x11_window_caption "$window")\""

  desktop_class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
  window_class=$(x11_window_class "$window")
  [ "$window_class" = "$desktop_class" ] ||
    fail "WM_CLASS class is \"$window_class\", but the desktop entry says StartupWMClass=$desktop_class"
  echo "WM_CLASS class \"$window_class\" matches the desktop entry"

  x11_close_window "$window"
  x11_wait_for_exit "$program_pid" 10 || fail "the program did not end within 10 s of closing its window"
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after its window was closed"
  echo "closed; the program ended with status 0"
  exit 0
fi

work=$(mktemp -d)
installed_here=0
cleanup() {
  status=$?
  if [ "$installed_here" = 1 ] && package_installed; then
    step "Removing the package after a failure"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y vesk || status=1
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if package_installed; then
  fail "a vesk package is installed already; remove it first (apt-get remove vesk)"
fi

step "Building the package in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESK_BUILD_WINDOW=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF \
  -DVESK_BUILD_FUZZ=OFF -DVESK_SANITIZE=OFF >"$work/configure.log" ||
  {
    cat "$work/configure.log"
    fail "configuring failed"
  }
cmake --build "$build" -j2
rm -f "$build"/vesk_*.deb
(cd "$build" && cpack -G DEB)

debs=("$build"/vesk_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one vesk_*.deb in $build, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
architecture=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "vesk_${version}_${architecture}.deb" ] ||
  fail "$(basename "$deb") is not named vesk_${version}_${architecture}.deb"
[ "$architecture" = "$(dpkg --print-architecture)" ] || fail "architecture $architecture is not this machine's"

step "Checking the control fields and contents of $(basename "$deb")"
dpkg-deb -f "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for wanted in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-qpa-plugins; do
  [[ ", $depends," == *", $wanted "* || ", $depends," == *", $wanted,"* ]] ||
    fail "Depends lacks $wanted: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "fonts-liberation, fonts-dejavu-core, qt6-wayland, qt6-translations-l10n" ] || fail "Recommends is not fonts-liberation, fonts-dejavu-core, qt6-wayland, qt6-translations-l10n"
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/files"
if ! diff -u <(echo "$expected_files" | sort) "$work/files"; then
  fail "the package's files differ from the expected list (- expected, + found)"
fi
echo "$(wc -l <"$work/files") files, as expected"

step "lintian"
lintian --fail-on error,warning --display-info "$deb" ||
  fail "lintian reported an error or a warning"
echo "no errors or warnings"

step "Installing with apt-get"
installed_here=1
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
package_installed || fail "dpkg does not list vesk as installed"
[ "$(dpkg-query -W -f='${Version}' vesk)" = "$version" ] || fail "the installed version is not $version"
[ -x /usr/bin/vesk ] || fail "/usr/bin/vesk is missing or not executable"

step "Starting the installed /usr/bin/vesk under Xvfb"
xvfb-run -a -s '-screen 0 1024x768x24' "$BASH" "$0" --inside-x

step "Removing the package"
as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y vesk
installed_here=0
! package_installed || fail "vesk is still installed"
[ ! -e /usr/bin/vesk ] || fail "/usr/bin/vesk is still there"
[ ! -e "/usr/share/applications/$app_id.desktop" ] || fail "the desktop entry is still there"

step "Package round trip passed: $(basename "$deb")"
