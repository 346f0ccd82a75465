#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command in a fresh minimal Debian system: debootstraps RELEASE
# (variant minbase) from the Debian archive that this machine's apt sources
# name, copies this source tree to /src/vesk in it, mounts proc, sys, dev,
# dev/pts and dev/shm, and runs COMMAND as root in /src/vesk. Everything is
# unmounted and the chroot removed when it ends, failure or interruption
# included. Returns the command's exit status.
#
# Usage: tools/in-chroot.sh RELEASE -- COMMAND [ARGS...]
#   e.g. tools/in-chroot.sh trixie -- bash tools/test.sh
# Environment:
#   VESK_CHROOT_TARBALL  start from this tar of a minbase chroot instead of
#                        running debootstrap (quicker when repeating)
#   VESK_DEBIAN_MIRROR   the archive to use instead of the one apt names
#   VESK_CHROOT_KEEP=1   keep the chroot (its path is printed)
# Needs root or sudo, and debootstrap (apt-get install debootstrap).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"

# debian_mirror: the first archive of Debian's main suites (not the security
# archive) in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list.
debian_mirror() {
  local sources=() file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sources+=("$file")
  done
  if [ ${#sources[@]} -gt 0 ]; then
    # deb822 stanzas, separated by blank lines.
    awk '
      function take() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris !~ /security/ && suites != "")
          { split(uris, list, " "); print list[1]; exit }
        types = uris = suites = enabled = ""
      }
      /^[ \t]*$/ { take(); next }
      /^#/ { next }
      tolower($1) == "types:" { $1 = ""; types = $0 " " }
      tolower($1) == "uris:" { $1 = ""; sub(/^ +/, ""); uris = $0 }
      tolower($1) == "suites:" { $1 = ""; suites = $0 }
      tolower($1) == "enabled:" { enabled = tolower($2) }
      END { take() }
    ' "${sources[@]}" | head -n 1
  fi
  if [ -f /etc/apt/sources.list ]; then
    # deb [options] URI SUITE COMPONENTS...
    sed -n 's/^[ \t]*deb[ \t]\+\(\[[^]]*\][ \t]\+\)\?\([^ \t]\+\)[ \t].*/\2/p' /etc/apt/sources.list |
      grep -v security | head -n 1
  fi
}

# --- Inside a private mount namespace: mount, run, unmount ----------------------
if [ "${1:-}" = "--mounted" ]; then
  shift
  chroot_dir=$1
  shift
  mounted=()
  end_chroot() {
    local status=$? index
    # End whatever the command left running in the chroot, then unmount in
    # reverse order.
    end_processes_in_root "$chroot_dir"
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
      umount -R "${mounted[index]}" || umount -lR "${mounted[index]}" || status=1
    done
    exit "$status"
  }
  trap end_chroot EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  mount_in() {
    mount "$@"
    mounted+=("${!#}")
  }
  # The chroot's root as a mount point of its own, as on a real machine:
  # scripts in it (the package round trip) can then make their own mount
  # namespace private.
  mount_in --bind "$chroot_dir" "$chroot_dir"
  mount_in -t proc proc "$chroot_dir/proc"
  mount_in -t sysfs sysfs "$chroot_dir/sys"
  mount_in --bind /dev "$chroot_dir/dev"
  mount_in -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$chroot_dir/dev/pts"
  mount --bind "$chroot_dir/dev/pts/ptmx" "$chroot_dir/dev/ptmx"
  mounted+=("$chroot_dir/dev/ptmx")
  mount_in -t tmpfs -o mode=1777 shm "$chroot_dir/dev/shm"

  # In the background, so that a signal reaches the trap at once.
  # A clean environment, but for this machine's way out: its proxy settings
  # and its certificate authorities (copied in below), which a proxy that
  # inspects TLS needs for npm's downloads.
  network=()
  for variable in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [ -z "${!variable:-}" ] || network+=("$variable=${!variable}")
  done
  [ ! -s "$chroot_dir/etc/ssl/host-ca-certificates.crt" ] ||
    network+=(NODE_EXTRA_CA_CERTS=/etc/ssl/host-ca-certificates.crt)
  chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" "${network[@]}" \
    bash -c 'cd /src/vesk && exec "$@"' in-chroot "$@" &
  status=0
  wait $! || status=$?
  exit "$status"
fi

# --- Outside: make the chroot, copy the tree in, run the command ----------------
[ $# -ge 3 ] && [ "$2" = "--" ] || fail "usage: in-chroot.sh RELEASE -- COMMAND [ARGS...]"
release=$1
shift 2

chroot_dir=$(mktemp -d "${TMPDIR:-/var/tmp}/vesk-$release.XXXXXX")
chmod 755 "$chroot_dir"
inner_pid=""
remove_chroot() {
  local status=$?
  # First the command and its mounts, then the files.
  if [ -n "$inner_pid" ] && kill -0 "$inner_pid" 2>/dev/null; then
    as_root kill -TERM "$inner_pid" 2>/dev/null || true
    wait "$inner_pid" 2>/dev/null || true
  fi
  if [ "${VESK_CHROOT_KEEP:-0}" = 1 ]; then
    echo "in-chroot: kept $chroot_dir" >&2
  else
    # One file system only: never into a mount that is somehow still there.
    as_root rm -rf --one-file-system "$chroot_dir"
  fi
  exit "$status"
}
trap remove_chroot EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

started=$SECONDS
if [ -n "${VESK_CHROOT_TARBALL:-}" ]; then
  echo "== Unpacking $VESK_CHROOT_TARBALL into $chroot_dir"
  as_root tar -xf "$VESK_CHROOT_TARBALL" -C "$chroot_dir"
else
  mirror=${VESK_DEBIAN_MIRROR:-$(debian_mirror | head -n 1)}
  [ -n "$mirror" ] || fail "no Debian archive found in /etc/apt/sources.list{,.d}; set VESK_DEBIAN_MIRROR"
  command -v debootstrap >/dev/null || [ -x /usr/sbin/debootstrap ] ||
    fail "debootstrap is not installed (apt-get install debootstrap)"
  echo "== debootstrap --variant=minbase $release from $mirror into $chroot_dir"
  as_root env PATH="/usr/sbin:/sbin:$PATH" debootstrap --variant=minbase "$release" "$chroot_dir" "$mirror" \
    >"$chroot_dir.log" 2>&1 || {
    tail -n 30 "$chroot_dir.log" >&2
    rm -f "$chroot_dir.log"
    fail "debootstrap failed"
  }
  rm -f "$chroot_dir.log"
fi
# Name resolution for apt-get, from this machine.
as_root cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
# This machine's certificate authorities: its local ones where the chroot's
# ca-certificates will find them when installed, and its whole bundle for Node.
if [ -d /usr/local/share/ca-certificates ]; then
  as_root mkdir -p "$chroot_dir/usr/local/share/ca-certificates"
  as_root cp -R /usr/local/share/ca-certificates/. "$chroot_dir/usr/local/share/ca-certificates/"
fi
if [ -s /etc/ssl/certs/ca-certificates.crt ]; then
  as_root mkdir -p "$chroot_dir/etc/ssl"
  as_root cp -L /etc/ssl/certs/ca-certificates.crt "$chroot_dir/etc/ssl/host-ca-certificates.crt"
fi
echo "chroot ready after $((SECONDS - started)) s"

# The source tree as git sees it (tracked and new files, not ignored ones such
# as build folders), uncommitted changes included.
as_root mkdir -p "$chroot_dir/src/vesk"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | as_root tar -xf - -C "$chroot_dir/src/vesk"
else
  tar -C "$root" --exclude='./build*' -cf - . | as_root tar -xf - -C "$chroot_dir/src/vesk"
fi

# Started directly (not through a shell function), so that $! is the process
# that a signal has to reach.
if [ "$(id -u)" -eq 0 ]; then
  unshare --mount --propagation private -- "$BASH" "$0" --mounted "$chroot_dir" "$@" &
else
  sudo unshare --mount --propagation private -- "$BASH" "$0" --mounted "$chroot_dir" "$@" &
fi
inner_pid=$!
status=0
wait "$inner_pid" || status=$?
inner_pid=""
exit "$status"
