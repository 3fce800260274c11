#!/usr/bin/env bash
# `make test-fresh`: runs `make test` as a brand-new machine would. Builds a
# minimal Debian root with debootstrap (the same release as this machine, from
# the mirror apt is configured with here), gives it only what a newcomer has
# (`make` and `git`), copies the checkout in (tracked and untracked files, no
# build directories) and runs `make test` there as root, with no locale set.
# Everything else the build and the tests need must be installed by the
# project's own files (scripts/ensure-deps.sh).
#
# Needs root (debootstrap and chroot). The root is made under $FRESH_DIR
# (default: build-fresh/) and removed afterwards unless FRESH_KEEP=1.
# Usage: scripts/test-fresh.sh [MAKE_TARGET]   (default: test)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-test}
fresh=${FRESH_DIR:-$top/build-fresh}
root=$fresh/root

if [ "$(id -u)" -ne 0 ]; then
  echo "error: make test-fresh needs root (debootstrap and chroot); run it as root or with sudo" >&2
  exit 1
fi

if ! command -v debootstrap >/dev/null 2>&1; then
  echo "Installing debootstrap ..." >&2
  DEBIAN_FRONTEND=noninteractive apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
fi

# The release and the mirror this machine's apt uses: deb822 sources first, then
# one-line sources.
. /etc/os-release
suite=${FRESH_SUITE:-${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}}
mirror=${FRESH_MIRROR:-}
if [ -z "$mirror" ]; then
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    mirror=$(awk -v suite="$suite" '
      /^URIs:/   { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) hit = 1 }
      /^$/       { if (hit && uri) { print uri; exit } uri = ""; hit = 0 }
      END        { if (hit && uri) print uri }' "$f" | head -n 1)
    [ -n "$mirror" ] && break
  done
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }' /etc/apt/sources.list)
fi
if [ -z "$mirror" ]; then
  echo "error: no Debian mirror for $suite found in /etc/apt/sources.list{,.d}; set FRESH_MIRROR" >&2
  exit 1
fi

mounted=()
# Whatever is mounted under the root, deepest first: what this script mounted
# and what the tests mounted inside (the network namespaces' /run/netns).
unmount_under() {
  local m
  awk -v r="$1" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r |
    while read -r m; do umount -l "$m" 2>/dev/null || true; done
}
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  unmount_under "$root"
  if [ "${FRESH_KEEP:-0}" != 1 ]; then rm -rf "$root"; fi
}
trap cleanup EXIT

unmount_under "$root"
rm -rf "$root"
mkdir -p "$fresh"
started=$(date +%s)
echo "== debootstrap $suite (minbase) into $root"
debootstrap --variant=minbase --include=make,git "$suite" "$root" "$mirror" >"$fresh/debootstrap.log" 2>&1 || {
  tail -n 20 "$fresh/debootstrap.log" >&2
  echo "error: debootstrap failed (log: $fresh/debootstrap.log)" >&2
  exit 1
}

echo "== copying the checkout"
mkdir -p "$root/src/zeph"
(cd "$top" && git ls-files -z --cached --others --exclude-standard) |
  (cd "$top" && tar --null -T - -cf -) | tar -C "$root/src/zeph" -xf -

cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# The root a mount point of its own, as / is on a machine: network namespaces
# (the two-machine test) remount / inside them, which a plain directory refuses.
mount --bind "$root" "$root"
mount --make-private "$root"
mounted+=("$root")
for m in proc sys dev dev/pts; do
  mkdir -p "$root/$m"
  case $m in
    proc) mount -t proc proc "$root/proc" ;;
    *)    mount --bind "/$m" "$root/$m" ;;
  esac
  mounted+=("$root/$m")
done

echo "== make $target on the fresh root"
# A clean environment: no locale, no CI variables, nothing of this machine's shell.
chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-xterm}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /src/zeph && make $target"
echo "== make $target passed on a fresh $suite root in $(( $(date +%s) - started )) s"
