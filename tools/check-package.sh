#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package's round trip: build it as a release does
# (tools/build-package.sh: CPack and Debian's build flags), check its control
# fields, contents, hardening and lintian's verdict, then install it with
# apt-get, start the installed program in a virtual X server, see its window,
# close it, and remove the package again.
#
# The install, start and remove happen in a throwaway copy of this system: a
# private mount namespace in which an overlay (this system's root below, an
# empty tmpfs above) is the root of a chroot. Whatever apt-get installs there,
# the package's dependencies included, vanishes with the namespace, so the
# packages installed here, a vesk installed here included, stay as they were.
# It also runs inside a chroot whose / is a mount point (tools/in-chroot.sh's).
#
# The round trip's parts, each a script of its own:
#   tools/build-package.sh                  builds the package
#   tools/package-in-throwaway-root.sh      lays the throwaway root, runs the next in it
#   tools/package-install-start-remove.sh   installs, starts and removes the package
#   tools/check-installed-window.sh         sees the installed program's window
#
# Usage: tools/check-package.sh        (builds in build-deb/, or in
#                                      $VESK_DEB_BUILD_DIR within the source folder)
# Needs root or sudo for the throwaway root; tools/deps.sh test installs the tools.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_DEB_BUILD_DIR:-$root/build-deb}
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"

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

deb=$(bash "$root/tools/build-package.sh" "$build")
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
for wanted in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-qpa-plugins; do
  grep -qxE "$wanted(t64)?" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends | package_names)
for wanted in fonts-liberation fonts-dejavu-core qt6-wayland qt6-translations-l10n; do
  grep -qx "$wanted" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
done
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/files"
# Everything the package may hold besides directories, under /usr.
sed -e '/^#/d' -e '/^$/d' -e 's|^|./usr/|' "$root/packaging/installed-files.txt" | sort >"$work/expected-files"
if ! diff -u "$work/expected-files" "$work/files"; then
  fail "the package's files differ from packaging/installed-files.txt (- expected, + found)"
fi
echo "$(wc -l <"$work/files") files, as expected"

step "Hardening of the packaged program"
check_hardened_compile_commands "$build"
dpkg-deb -x "$deb" "$work/unpacked"
command -v hardening-check >/dev/null || fail "no hardening-check; tools/deps.sh test installs it (devscripts)"
# Its status is 1 for any "no", and control-flow protection is one on Debian 12
# (see check_hardened_compile_commands): the lines are judged here.
hardening-check "$work/unpacked/usr/bin/vesk" >"$work/hardening" || true
cat "$work/hardening"
for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
  "Read-only relocations" "Immediate binding"; do
  grep -q "^ $feature: yes" "$work/hardening" || fail "hardening-check does not say yes to $feature"
done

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
  "$BASH" "$root/tools/package-in-throwaway-root.sh" "$(realpath "$deb")" "$scratch"
echo "round trip took $((SECONDS - started)) s"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort >"$work/packages-after"
diff -u "$work/packages-before" "$work/packages-after" ||
  fail "the packages installed on this system changed"

step "Package round trip passed: $(basename "$deb"); the packages installed here are unchanged"
