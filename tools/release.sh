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
# Usage: tools/release.sh [OUTPUT_DIR]
# Installs what it needs (tools/deps.sh release), through sudo when not root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"

output=${1:-$root/dist}

bash "$root/tools/deps.sh" release

SOURCE_DATE_EPOCH=$(last_commit_time "$root") ||
  fail "$root is not the top of a git clone: a release is made from a commit"
export SOURCE_DATE_EPOCH
changed=$(git -C "$root" status --porcelain --untracked-files=no)
[ -z "$changed" ] || fail "tracked files have changes that are not committed; commit them first:
$changed"
version=$(project_version)
commit=$(git -C "$root" rev-parse HEAD)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tools below write what they print in one language.
export LC_ALL=C.UTF-8

# pack_tar_gz DIR NAME ARCHIVE: DIR/NAME as a gzipped tar, reproducibly: members
# sorted by name, owned by root, dated SOURCE_DATE_EPOCH, read by all and
# written by the owner only (executables and folders searchable by all).
pack_tar_gz() {
  tar -C "$1" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --mode=u+rw,go=rX,a-st -cf - "$2" | gzip -9n >"$3"
}

step "The source of $commit as vesk-$version.tar.gz"
source_archive=$work/vesk-$version.tar.gz
# git archive dates every member with the commit's time; its umask fixes the
# modes whatever the builder's git configuration says.
git -C "$root" -c tar.umask=0022 archive --format=tar --prefix="vesk-$version/" "$commit" |
  gzip -9n >"$source_archive"
mkdir "$work/unpacked"
tar -xzf "$source_archive" -C "$work/unpacked"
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
names=("$(basename "$source_archive")" "$(basename "$deb")" "$(basename "$web_archive")")
cp "$source_archive" "$deb" "$web_archive" "$output/"
(cd "$output" && sha256sum "${names[@]}" >SHA256SUMS.new && chmod 644 "${names[@]}" SHA256SUMS.new &&
  mv SHA256SUMS.new SHA256SUMS)

echo "Release $version of $commit, in $output:"
(cd "$output" && for name in "${names[@]}" SHA256SUMS; do
  printf '  %-28s %9s bytes\n' "$name" "$(stat -c %s "$name")"
done)
echo "Their SHA-256 sums (SHA256SUMS):"
sed 's/^/  /' "$output/SHA256SUMS"
