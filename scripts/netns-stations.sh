#!/usr/bin/env bash
# Two machines for stations, on this one: `up STATE_FILE OWNER_PID` makes two
# network namespaces, each with one interface (eth0) on a bridge of the root
# namespace, the three on a small private subnet of their own; the server side
# listens on the bridge's address. `down STATE_FILE` removes everything `up`
# made. Needs root (CAP_NET_ADMIN).
#
# STATE_FILE gets shell assignments, written before anything is made so that
# `down` removes a half-made set too:
#   NETNS_A, NETNS_B        the namespaces' names
#   NETNS_ADDR_A, _ADDR_B   their addresses
#   NETNS_SERVER            the bridge's address (the root namespace's)
#   NETNS_SUBNET            the subnet, a.b.c.d/29
#   NETNS_LINKS             the links made in the root namespace
#
# Names and addresses are picked per run, so that runs side by side never
# collide: every name is "zst" + a tag (OWNER_PID in hex and a random byte) +
# a letter (a, b: the namespaces and their links; s: the bridge), within the
# 15 characters of an interface name. The subnet is a /29 of 198.18.0.0/15, the
# block set aside for network tests, chosen at random among those that no route
# of the root namespace touches, under a lock so that two runs do not take the
# same one. A run that was killed before it could clean up (SIGKILL) leaves its
# set behind: `up` removes the sets whose owner no longer runs.
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"

usage="usage: netns-stations.sh up STATE_FILE OWNER_PID | down STATE_FILE"
cmd=${1:?$usage}
state=${2:?$usage}

die() { echo "error: $*" >&2; exit 1; }

# ip -4 addresses as numbers and back.
to_int() { local IFS=.; set -- $1; echo $(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 )); }
to_addr() { echo "$(( $1 >> 24 & 255 )).$(( $1 >> 16 & 255 )).$(( $1 >> 8 & 255 )).$(( $1 & 255 ))"; }

# remove_set TAG: the namespaces and links of one set, whichever of them exist.
remove_set() {
  local tag=$1 s
  for s in a b s; do
    ip link show "zst$tag$s" >/dev/null 2>&1 && ip link del "zst$tag$s" 2>/dev/null
  done
  for s in a b; do
    ip netns list 2>/dev/null | grep -q "^zst$tag$s\( \|$\)" && ip netns del "zst$tag$s" 2>/dev/null
  done
  return 0
}

# The sets whose owner no longer runs.
sweep() {
  local name tag owner
  for name in $( { ip netns list 2>/dev/null | cut -d' ' -f1; ip -o link show 2>/dev/null | cut -d: -f2 | cut -d@ -f1; } |
                 tr -d ' ' | grep -E '^zst[0-9a-f]{3,8}[abs]$' | sort -u); do
    tag=${name:3:-1}
    owner=$((16#${tag:0:-2}))
    [ -d "/proc/$owner" ] || remove_set "$tag"
  done
}

# A /29 of 198.18.0.0/15 that no route (any table, the local one included) overlaps.
free_subnet() {
  local routes=() r net len base lo hi attempt
  while read -r r; do
    case $r in default*|"") continue ;; esac
    net=${r%% *}
    [[ $net == */* ]] || net="$net/32"
    len=${net#*/}
    base=$(to_int "${net%/*}")
    lo=$(( base & ~((1 << (32 - len)) - 1) & 0xffffffff ))
    routes+=("$lo:$(( lo + (1 << (32 - len)) - 1 ))")
  done < <(ip -4 route show table all 2>/dev/null | sed -E 's/^(local|broadcast|unicast|multicast|anycast|blackhole|unreachable|prohibit|throw|nat) //')
  for attempt in $(seq 1 64); do
    lo=$(( $(to_int 198.18.0.0) + ( (RANDOM << 15 | RANDOM) % 16384 ) * 8 ))
    hi=$(( lo + 7 ))
    local clash=0
    for r in "${routes[@]}"; do
      [ "${r%:*}" -le "$hi" ] && [ "${r#*:}" -ge "$lo" ] && { clash=1; break; }
    done
    [ $clash = 0 ] && { echo "$lo"; return 0; }
  done
  return 1
}

# make_set TAG: the bridge, then each namespace with its veth pair on it (the
# addresses from the state file already read).
make_set() {
  local tag=$1 s ns addr
  ip link add "zst${tag}s" type bridge || return 1
  ip addr add "$NETNS_SERVER/29" dev "zst${tag}s" || return 1
  ip link set "zst${tag}s" up || return 1
  for s in a b; do
    ns="zst$tag$s"
    if [ $s = a ]; then addr=$NETNS_ADDR_A; else addr=$NETNS_ADDR_B; fi
    ip netns add "$ns" || return 1
    ip link add "zst$tag$s" type veth peer name eth0 netns "$ns" || return 1
    ip link set "zst$tag$s" master "zst${tag}s" up || return 1
    ip -n "$ns" addr add "$addr/29" dev eth0 || return 1
    ip -n "$ns" link set lo up || return 1
    ip -n "$ns" link set eth0 up || return 1
  done
}

up() {
  local owner=${3:?$usage}
  [[ $owner =~ ^[0-9]+$ ]] || die "OWNER_PID must be a process id, not '$owner'"
  [ "$(id -u)" -eq 0 ] || die "two network namespaces need root (CAP_NET_ADMIN); running as $(id -un)"
  command -v ip >/dev/null || die "no ip command; install the package iproute2"
  local lockdir=/run/lock
  [ -d "$lockdir" ] || lockdir=/tmp
  exec 9>"$lockdir/zeph-netns-stations.lock"
  flock -w 30 9 || die "another run held the namespace lock for 30 seconds"
  sweep

  local tag="" s
  for s in 1 2 3 4 5 6 7 8; do
    tag=$(printf '%x%02x' "$owner" $((RANDOM % 256)))
    ip link show "zst${tag}s" >/dev/null 2>&1 || ip netns list | grep -q "^zst${tag}[ab]\( \|$\)" || break
    tag=""
  done
  [ -n "$tag" ] || die "no free names for the namespaces"
  local lo
  lo=$(free_subnet) || die "no /29 of 198.18.0.0/15 is free of this machine's routes"
  {
    echo "NETNS_A=zst${tag}a"
    echo "NETNS_B=zst${tag}b"
    echo "NETNS_SERVER=$(to_addr $((lo + 1)))"
    echo "NETNS_ADDR_A=$(to_addr $((lo + 2)))"
    echo "NETNS_ADDR_B=$(to_addr $((lo + 3)))"
    echo "NETNS_SUBNET=$(to_addr "$lo")/29"
    echo "NETNS_LINKS=\"zst${tag}s zst${tag}a zst${tag}b\""
    echo "NETNS_TAG=$tag"
  } >"$state"
  # shellcheck source=/dev/null
  source "$state"

  local why
  if ! why=$(make_set "$tag" 2>&1); then
    remove_set "$tag"
    rm -f "$state"
    die "could not make the namespaces: $why"
  fi
}

down() {
  [ -f "$state" ] || return 0
  local NETNS_TAG=""
  # shellcheck source=/dev/null
  source "$state"
  [ -n "$NETNS_TAG" ] && remove_set "$NETNS_TAG"
  rm -f "$state"
}

case "$cmd" in
  up) up "$@" ;;
  down) down ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
