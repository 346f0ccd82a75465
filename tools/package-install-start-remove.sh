#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Inside the throwaway root that tools/package-in-throwaway-root.sh lays (a
# chroot, as root): installs the package DEB with apt-get, starts the
# installed program in its own X server (tools/check-installed-window.sh)
# and removes the package. Nothing done here outlives the throwaway root; on
# any other system it refuses to run.
#
# Usage: tools/package-install-start-remove.sh DEB
set -euo pipefail

tools=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib.sh
. "$tools/lib.sh"

[ $# -eq 1 ] || fail "usage: package-install-start-remove.sh DEB"
deb=$1
# Laid by tools/package-in-throwaway-root.sh in the throwaway root's own /run.
[ -e /run/vesk-throwaway-root ] ||
  fail "this installs packages: it runs only in the throwaway root of tools/package-in-throwaway-root.sh"

app_id=org.vesk.Vesk
version=$(dpkg-deb -f "$deb" Version)
export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=600 "$@"; }
package_installed() {
  [ "$(dpkg-query -W -f='${Status}' vesk 2>/dev/null || true)" = "install ok installed" ]
}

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
unshare --net -- bash "$tools/../tests/isolated.sh" --x11 -- bash "$tools/check-installed-window.sh"

step "Removing the package"
apt_get remove -y vesk
! package_installed || fail "vesk is still installed"
[ ! -e /usr/bin/vesk ] || fail "/usr/bin/vesk is still there"
[ ! -e "/usr/share/applications/$app_id.desktop" ] || fail "the desktop entry is still there"
