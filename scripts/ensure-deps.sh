#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# only those that are missing: `apt-get update` once, then `apt-get install -y`.
# Runs directly as root, through sudo otherwise.
set -euo pipefail

packages=(g++ cmake make pkg-config libsqlite3-dev sqlite3 libncurses-dev libcrypt-dev googletest
          libgtest-dev libgmock-dev libbenchmark-dev tmux faketime libcairo2-dev fonts-dejavu-core
          poppler-utils postgresql libpq-dev iproute2)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "error: these Debian packages are missing and I cannot install them (not root, no sudo): ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# The server is for the tests' throwaway clusters (scripts/pg-cluster.sh): a
# machine that gets it here gets no cluster of the system's own started with it.
if [[ " ${missing[*]} " == *" postgresql "* ]] && ! dpkg-query -W postgresql-common >/dev/null 2>&1; then
  "${run[@]}" mkdir -p /etc/postgresql-common/createcluster.d
  echo "create_main_cluster = false" | "${run[@]}" tee /etc/postgresql-common/createcluster.d/zeph-no-main-cluster.conf >/dev/null
fi
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q "${missing[@]}"
