#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release of the last commit, in OUTPUT_DIR (dist/ by default):
#   vesk-VERSION.tar.gz        the tracked source (git archive: no build
#                              folders, no .git, no node_modules)
#   vesk_VERSION_ARCH.deb      the Debian package, built from that source as
#                              tools/build-package.sh builds it
#   vesk-web-VERSION.tar.gz    the web page's site, built from that source
#                              (preset web), in a folder vesk-web-VERSION/ to
#                              unpack on a host
#   SHA256SUMS                 the three files' SHA-256 sums
#
# Every file is reproducible, byte for byte: the same commit gives the same
# bytes in any folder, at any time, under any umask, time zone or locale.
# Times are the last commit's (SOURCE_DATE_EPOCH), archive members are sorted
# and owned by root, and the package and the site are built from the
# unpacked source archive, so that what is built is what is published.
#
# With --from, the package and the site are built from a published source
# archive instead (no git needed), dated as its members are: a distribution
# or a user checks a release so, comparing the sums with the published ones.
#
# Usage: tools/release.sh [--from vesk-VERSION.tar.gz] [OUTPUT_DIR]
# Installs what it needs (tools/deps.sh release), through sudo when not root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"

usage="usage: release.sh [--from vesk-VERSION.tar.gz] [OUTPUT_DIR]"
from=""
if [ "${1:-}" = "--from" ]; then
  [ $# -ge 2 ] || fail "$usage"
  [ -f "$2" ] || fail "no source archive $2"
  from=$(realpath "$2")
  shift 2
fi
[ $# -le 1 ] || fail "$usage"
output=$(realpath -m "${1:-$root/dist}")

bash "$root/tools/deps.sh" release

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tools below write what they print in one language.
export LC_ALL=C.UTF-8

# pack_tar_gz DIR NAME ARCHIVE: DIR/NAME as a gzipped tar, reproducibly: members
# sorted by name, owned by root, dated SOURCE_DATE_EPOCH, read by all and
# written by the owner only (folders searchable by all, no file executable).
pack_tar_gz() {
  tar -C "$1" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --mode=a-xst,u+rw,go-w,a+rX -cf - "$2" | gzip -9n >"$3"
}

mkdir "$work/unpacked"
if [ -z "$from" ]; then
  SOURCE_DATE_EPOCH=$(last_commit_time "$root") ||
    fail "$root is not the top of a git clone: a release is made from a commit (or --from a source archive)"
  changed=$(git -C "$root" status --porcelain --untracked-files=no)
  [ -z "$changed" ] || fail "tracked files have changes that are not committed; commit them first:
$changed"
  version=$(project_version)
  commit=$(git -C "$root" rev-parse HEAD)
  step "The source of $commit as vesk-$version.tar.gz"
  source_archive=$work/vesk-$version.tar.gz
  # git archive dates every member with the commit's time; its umask fixes the
  # modes whatever the builder's git configuration says.
  git -C "$root" -c tar.umask=0022 archive --format=tar --prefix="vesk-$version/" "$commit" |
    gzip -9n >"$source_archive"
  tar -xzf "$source_archive" -C "$work/unpacked"
  made_of=$commit
else
  step "The source archive $from"
  tar -xzf "$from" -C "$work/unpacked"
  tops=("$work"/unpacked/*)
  [ ${#tops[@]} -eq 1 ] && [ -f "${tops[0]}/CMakeLists.txt" ] ||
    fail "$from does not hold one folder with the source"
  version=$(bash -c '. "$1/tools/lib.sh" && project_version' release.sh "${tops[0]}")
  [ "${tops[0]##*/}" = "vesk-$version" ] || fail "$from holds ${tops[0]##*/}, not vesk-$version"
  [ "${from##*/}" = "vesk-$version.tar.gz" ] || fail "$from is not named vesk-$version.tar.gz"
  # Its members carry the commit's time (git archive).
  SOURCE_DATE_EPOCH=$(stat -c %Y "${tops[0]}/CMakeLists.txt")
  source_archive=$from
  made_of=${from##*/}
fi
export SOURCE_DATE_EPOCH
source=$work/unpacked/vesk-$version

step "The Debian package, from the source archive"
deb=$(bash "$source/tools/build-package.sh" "$source/build-deb")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "the package's version $(dpkg-deb -f "$deb" Version) is not the project's $version"

step "The web page, from the source archive"
(cd "$source" && cmake --preset web >/dev/null && cmake --build --preset web -j "${VESK_JOBS:-$(nproc)}")
[ -f "$source/build-web/site/index.html" ] || fail "the web build made no site"
mv "$source/build-web/site" "$work/vesk-web-$version"
web_archive=$work/vesk-web-$version.tar.gz
pack_tar_gz "$work" "vesk-web-$version" "$web_archive"

step "Writing $output"
mkdir -p "$output"
names=("${source_archive##*/}" "${deb##*/}" "${web_archive##*/}")
for file in "$source_archive" "$deb" "$web_archive"; do
  [ "$file" -ef "$output/${file##*/}" ] || cp "$file" "$output/"
done
(cd "$output" && chmod 644 "${names[@]}" && sha256sum "${names[@]}" >SHA256SUMS.new &&
  chmod 644 SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)

echo "Release $version of $made_of, in $output:"
(cd "$output" && for name in "${names[@]}" SHA256SUMS; do
  printf '  %-28s %9s bytes\n' "$name" "$(stat -c %s "$name")"
done)
echo "Their SHA-256 sums (SHA256SUMS):"
sed 's/^/  /' "$output/SHA256SUMS"
