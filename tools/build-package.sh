#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack in BUILD_DIR (build-deb/ by default),
# hardened with Debian's build flags as debhelper hands them to CMake, and
# prints the package's path, alone, on standard output.
#
# The package is reproducible: the same source gives the same bytes in any
# folder, at any time, under any umask, time zone or locale. Its times are
# SOURCE_DATE_EPOCH (from the environment, else the last commit's), and
# dpkg-buildflags maps the source folder to "." in the program, so no build
# path is left in it; BUILD_DIR must therefore lie inside the source folder.
#
# Usage: tools/build-package.sh [BUILD_DIR]
# VESK_HOMEPAGE_URL and VESK_CONTACT_EMAIL, when set, go to the package.
# tools/deps.sh release (or test) installs what it needs.
set -euo pipefail

# Everything but the package's path goes to standard error.
exec 3>&1 1>&2

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"

build=${1:-$root/build-deb}
mkdir -p "$build"
build=$(cd "$build" && pwd)
case "$build/" in
  "$root"/*) ;;
  *) fail "$build is outside $root: its path would be left in the program" ;;
esac

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if SOURCE_DATE_EPOCH=$(last_commit_time "$root"); then
    export SOURCE_DATE_EPOCH
  else
    unset SOURCE_DATE_EPOCH
    echo "No git history and no SOURCE_DATE_EPOCH: the package takes its files' own times," \
      "so it is not reproducible."
  fi
fi
# The umask that dpkg-buildpackage sets for a build: CPack gives the package's
# folders, and the members of the .deb itself, the modes it creates them with.
umask 022
# Messages in one language, whatever the builder's; the package does not
# depend on it, the log does.
export LC_ALL=C.UTF-8

step "Building the package in $build"
# Debian's build flags, every hardening feature on, handed to CMake as
# debhelper hands them (the preprocessor's flags within the compiler's). Run
# in the source folder, so that their -ffile-prefix-map maps it to ".".
buildflag() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cxxflags="$(buildflag CXXFLAGS) $(buildflag CPPFLAGS)"
[[ " $cxxflags " == *" -ffile-prefix-map=$root=. "* ]] ||
  fail "dpkg-buildflags gives no -ffile-prefix-map=$root=.: $cxxflags"
# The project's home and contact address, where the environment gives them
# (packaging/CMakeLists.txt has placeholders until the project has a home).
home=()
for variable in VESK_HOMEPAGE_URL VESK_CONTACT_EMAIL; do
  [ -z "${!variable:-}" ] || home+=("-D$variable=${!variable}")
done
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DVESK_BUILD_WINDOW=ON -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_FUZZ=OFF -DVESK_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(buildflag LDFLAGS)" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${home[@]}" >"$configure_log" ||
  {
    cat "$configure_log"
    fail "configuring failed"
  }
cmake --build "$build" -j "${VESK_JOBS:-$(nproc)}"
rm -f "$build"/vesk_*.deb
(cd "$build" && cpack -G DEB)

debs=("$build"/vesk_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one vesk_*.deb in $build, found: ${debs[*]}"
echo "${debs[0]}" >&3
