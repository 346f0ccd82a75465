#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# In a private mount namespace of its own: lays a throwaway root on the empty
# folder SCRATCH (this system's root below, an empty tmpfs above), runs
# tools/package-install-start-remove.sh DEB in it as a chroot, and ends every
# process left in it. The mounts, and whatever was installed on them, vanish
# with the namespace when this ends.
#
# Usage, as root:
#   unshare --mount --propagation private -- bash tools/package-in-throwaway-root.sh DEB SCRATCH
# (tools/check-package.sh runs it so).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"

[ $# -eq 2 ] || fail "usage: package-in-throwaway-root.sh DEB SCRATCH"
deb=$1
scratch=$2
# Mounting in the caller's namespace would change this system.
[ "$(readlink /proc/self/ns/mnt)" != "$(readlink "/proc/$PPID/ns/mnt")" ] ||
  fail "run it in a mount namespace of its own: unshare --mount --propagation private -- bash $0 ..."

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
# What tells package-install-start-remove.sh that it is in here.
touch "$throwaway/run/vesk-throwaway-root"

# The scripts and the package, copied in: the source tree may lie on a
# file system that the overlay does not show.
inside=/tmp/vesk-check
mkdir -p "$throwaway$inside/tools" "$throwaway$inside/tests" "$throwaway$inside/src/form"
cp "$root/tools/lib.sh" "$root/tools/x11-window.sh" "$root/tools/package-install-start-remove.sh" \
  "$root/tools/check-installed-window.sh" "$throwaway$inside/tools/"
cp "$root/tests/isolated.sh" "$throwaway$inside/tests/"
# What the window shows, its caption among it.
cp "$root/src/form/face.json" "$throwaway$inside/src/form/"
cp "$deb" "$throwaway$inside/"

status=0
chroot "$throwaway" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  bash "$inside/tools/package-install-start-remove.sh" "$inside/$(basename "$deb")" ||
  status=$?

# Helpers that the desktop libraries start (a bus launcher, say) end soon
# after the X server; whatever still runs 5 s later is ended here.
end_processes_in_root "$throwaway" 5
exit "$status"
