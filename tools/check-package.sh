#!/usr/bin/env bash
# The Debian package's round trip: build it with CPack, check its control
# fields, contents and lintian's verdict, then install it with apt-get, start
# the installed program in a virtual X server, see its window, close it, and
# remove the package again.
#
# The install, start and remove happen in a throwaway copy of this system: a
# private mount namespace in which an overlay (this system's root below, an
# empty tmpfs above) is the root of a chroot. Whatever apt-get installs there,
# the package's dependencies included, vanishes with the namespace, so the
# packages installed here, a vesk installed here included, stay as they were.
# It also runs inside a chroot whose / is a mount point (tools/in-chroot.sh's).
#
# Usage: tools/check-package.sh        (builds in build-deb/, or $VESK_DEB_BUILD_DIR)
# Needs root or sudo for the throwaway root; tools/deps.sh test installs the tools.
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

# Inside the throwaway root (a chroot, as root): install the package, start
# it, remove it. Nothing done here outlives the throwaway root.
if [ "${1:-}" = "--in-throwaway-root" ]; then
  deb=$2
  version=$(dpkg-deb -f "$deb" Version)
  export DEBIAN_FRONTEND=noninteractive
  apt_get() { apt-get -o DPkg::Lock::Timeout=600 "$@"; }

  if package_installed; then
    step "Removing the vesk installed on this system (in the throwaway root only)"
    dpkg --purge vesk
  fi

  step "Installing with apt-get"
  # The package index may be older than the archive; refresh it only when
  # the dependencies cannot be fetched with it.
  apt_get install -y "$deb" || { apt_get update && apt_get install -y "$deb"; }
  package_installed || fail "dpkg does not list vesk as installed"
  [ "$(dpkg-query -W -f='${Version}' vesk)" = "$version" ] || fail "the installed version is not $version"
  [ -x /usr/bin/vesk ] || fail "/usr/bin/vesk is missing or not executable"

  step "Starting the installed /usr/bin/vesk in its own X server"
  # A network namespace of its own keeps the X server's abstract socket apart
  # from any X server of the system around it.
  unshare --net -- bash "$root/tests/isolated.sh" --x11 -- bash "$0" --inside-x

  step "Removing the package"
  apt_get remove -y vesk
  ! package_installed || fail "vesk is still installed"
  [ ! -e /usr/bin/vesk ] || fail "/usr/bin/vesk is still there"
  [ ! -e "/usr/share/applications/$app_id.desktop" ] || fail "the desktop entry is still there"
  exit 0
fi

# In a private mount namespace (as root): build the throwaway root on the
# empty folder $3, run the round trip in it, and end every process left in it.
# The mounts vanish with the namespace when this ends.
if [ "${1:-}" = "--throwaway-root" ]; then
  deb=$2
  scratch=$3
  throwaway=$scratch/root
  mount -t tmpfs -o mode=755 vesk-throwaway "$scratch"
  mkdir "$scratch/upper" "$scratch/work" "$throwaway"
  mount -t overlay vesk-throwaway \
    -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$throwaway"
  mount -t proc proc "$throwaway/proc"
  mount --rbind /sys "$throwaway/sys"
  mount --rbind /dev "$throwaway/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$throwaway/tmp"
  mount -t tmpfs -o mode=755 tmpfs "$throwaway/run"
  # No service may start in there.
  printf '#!/bin/sh\nexit 101\n' >"$throwaway/usr/sbin/policy-rc.d"
  chmod 755 "$throwaway/usr/sbin/policy-rc.d"

  # The scripts and the package, copied in: the source tree may lie on a
  # file system that the overlay does not show.
  inside=/tmp/vesk-check
  mkdir -p "$throwaway$inside/tools" "$throwaway$inside/tests"
  cp "$root/tools/check-package.sh" "$root/tools/x11-window.sh" "$throwaway$inside/tools/"
  cp "$root/tests/isolated.sh" "$throwaway$inside/tests/"
  cp "$deb" "$throwaway$inside/"

  status=0
  chroot "$throwaway" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    bash "$inside/tools/check-package.sh" --in-throwaway-root "$inside/$(basename "$deb")" ||
    status=$?

  # Helpers that the desktop libraries start (a bus launcher, say) end soon
  # after the X server; whatever still runs after that is ended here.
  processes_left() {
    local proc_root pid
    for proc_root in /proc/[0-9]*/root; do
      if [ "$(readlink "$proc_root" 2>/dev/null)" = "$throwaway" ]; then
        pid=${proc_root#/proc/}
        echo "${pid%/root}"
      fi
    done
  }
  for _ in $(seq 50); do
    [ -n "$(processes_left)" ] || break
    sleep 0.1
  done
  for pid in $(processes_left); do
    echo "ending process $pid ($(cat "/proc/$pid/comm" 2>/dev/null)) left in the throwaway root" >&2
    kill -KILL "$pid" 2>/dev/null || true
  done
  exit "$status"
fi

work=$(mktemp -d)
scratch=""
cleanup() {
  status=$?
  rm -rf "$work"
  # The mount namespace has gone with its process: the folder is empty again.
  if [ -n "$scratch" ]; then as_root rmdir "$scratch" || status=1; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step "Building the package in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DVESK_BUILD_WINDOW=ON -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_FUZZ=OFF -DVESK_SANITIZE=OFF \
  >"$work/configure.log" ||
  {
    cat "$work/configure.log"
    fail "configuring failed"
  }
cmake --build "$build" -j "${VESK_JOBS:-$(nproc)}"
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
# One package name per line, without versions or alternatives' bars.
package_names() { tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | sed '/^$/d' | sort -u; }
depends=$(dpkg-deb -f "$deb" Depends | package_names)
# Debian 13 names the Qt libraries with t64 (64-bit time_t).
for wanted in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-qpa-plugins fonts-liberation; do
  grep -qxE "$wanted(t64)?" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends | package_names)
for wanted in fonts-dejavu-core qt6-wayland qt6-translations-l10n; do
  grep -qx "$wanted" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
done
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

step "Round trip in a throwaway copy of this system"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort >"$work/packages-before"
# A private mount namespace needs / to be a mount point, which it is on a
# machine and in tools/in-chroot.sh's chroots, but not in every chroot.
as_root unshare --mount --propagation private true ||
  fail "cannot make a private mount namespace here (in a chroot whose / is no mount point?)"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesk-throwaway.XXXXXX")
started=$SECONDS
as_root unshare --mount --propagation private -- \
  "$BASH" "$0" --throwaway-root "$(realpath "$deb")" "$scratch"
echo "round trip took $((SECONDS - started)) s"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort >"$work/packages-after"
diff -u "$work/packages-before" "$work/packages-after" ||
  fail "the packages installed on this system changed"

step "Package round trip passed: $(basename "$deb"); the packages installed here are unchanged"
