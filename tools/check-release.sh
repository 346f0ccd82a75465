#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a release is reproducible: makes it twice from the last commit,
# in two clones in folders of different names and depths, with different
# umasks, time zones, locales and temporary folders (and so at different
# times), and fails unless the two give the same bytes, naming what differs.
#
# Usage: tools/check-release.sh
# Needs what tools/release.sh needs, which it installs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"

last_commit_time "$root" >/dev/null || fail "$root is not the top of a git clone"
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# release NAME UMASK TZ LOCALE: the release of the commit, made in a clone in
# $work/NAME with that umask, time zone and locale; its files in $work/NAME/dist.
release() {
  local place=$work/$1
  step "Release in $place (umask $2, TZ=$3, LANG=$4)"
  mkdir -p "$place/temporary"
  git clone --quiet --no-hardlinks "$root" "$place/vesk"
  git -C "$place/vesk" checkout --quiet --detach "$commit"
  (
    umask "$2"
    export TZ=$3 LANG=$4 LC_ALL=$4 TMPDIR=$place/temporary
    bash "$place/vesk/tools/release.sh" "$place/dist"
  )
}

release one 022 UTC C.UTF-8
# The second locale gives the decimal comma (tools/deps.sh test makes it).
second_locale=pl_PL.UTF-8
locale -a 2>/dev/null | grep -qix 'pl_PL.utf-\?8' || second_locale=C
release second/folder/deeper 077 Pacific/Kiritimati "$second_locale"

step "Comparing the two releases"
one=$work/one/dist
two=$work/second/folder/deeper/dist
names=$(cd "$one" && ls)
[ "$names" = "$(cd "$two" && ls)" ] || fail "the releases hold different files: $names / $(cd "$two" && ls)"
different=0
for name in $names; do
  if cmp -s "$one/$name" "$two/$name"; then
    echo "same: $name ($(stat -c %s "$one/$name") bytes)"
    continue
  fi
  different=1
  echo "DIFFERENT: $name"
  # What differs inside, to start from.
  case "$name" in
    *.deb)
      diff <(dpkg-deb -c "$one/$name") <(dpkg-deb -c "$two/$name") || true
      dpkg-deb -R "$one/$name" "$work/unpacked-one"
      dpkg-deb -R "$two/$name" "$work/unpacked-two"
      diff -r "$work/unpacked-one" "$work/unpacked-two" || true
      ;;
    *.tar.gz)
      diff <(tar -tvzf "$one/$name" --full-time) <(tar -tvzf "$two/$name" --full-time) || true
      ;;
  esac
done
[ "$different" -eq 0 ] || fail "the two releases of $commit differ"
echo "The release of $commit is reproducible: both runs gave the same bytes."
