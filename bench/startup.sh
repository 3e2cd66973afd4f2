#!/bin/bash
# Start-up to the vty prompt on an empty configuration against boardsim: the daemon started,
# then a connection tried every 10 ms until the vty answers with its prompt. Several runs.
#
#   $1  build directory (build/release); $2  runs (5)
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
RUNS=${2:-5}
PON=$BUILD/core/pon
BOARDSIM=$BUILD/sim/boardsim/boardsim
NSMPEER=$BUILD/sim/nsmpeer/nsmpeer
for p in "$PON" "$BOARDSIM" "$NSMPEER"; do
    [ -x "$p" ] || { echo "startup: $p is not built" >&2; exit 1; }
done
ROOT=$(mktemp -d /tmp/pon_startup.XXXXXX)
PIDS=()
TIMES=()
stop_all() {
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    PIDS=()
}
trap 'stop_all; [ -n "${KEEP:-}" ] || rm -rf "$ROOT"' EXIT

be32() {
    printf "\\$(printf %03o $((($1 >> 24) & 255)))\\$(printf %03o $((($1 >> 16) & 255)))"
    printf "\\$(printf %03o $((($1 >> 8) & 255)))\\$(printf %03o $(($1 & 255)))"
}
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# The vty's prompt read a byte at a time, so the answer counts when it comes, not at a timeout.
prompt_seen() {
    exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
    local c rc=1
    while IFS= read -r -t 2 -n 1 -u 3 c; do
        case "$c" in '#' | '>') rc=0 && break ;; esac
    done
    exec 3<&-
    return $rc
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

for run in $(seq "$RUNS"); do
    rm -rf "${ROOT:?}"/*
    mkdir -p "$ROOT/mnt/app" "$ROOT/var/run" "$ROOT/tmp" "$ROOT/dev"
    export PON_ROOT=$ROOT
    LEN=65536
    {
        printf '\200\377\165\223'
        head -c 16 /dev/zero
        be32 $LEN
        be32 $((~LEN & 0xFFFFFFFF))
        printf 'BSIMIMG1'
        be32 $LEN
        head -c $((LEN - 12)) /dev/urandom
    } >"$ROOT/mnt/app/olc4_img_4.2.7.58.mif"
    head -c 2048 /dev/urandom >"$ROOT/mnt/app/cfg_ge64_320M"
    : >"$ROOT/pon.conf"
    PORT=$((20000 + RANDOM % 20000))
    while port_busy "$PORT"; do PORT=$((PORT + 1)); done

    "$NSMPEER" -r "$ROOT/nsm.record" sim/nsmpeer/box.script >"$ROOT/nsmpeer.out" 2>&1 &
    PIDS+=($!)
    "$BOARDSIM" --log "$ROOT/frames.log" >"$ROOT/boardsim.out" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 200); do [ -S "$ROOT/var/run/boardsim.ctl" ] && break; sleep 0.01; done

    t0=$(now_ms)
    PON_LOG_FILE="$ROOT/pon.log" "$PON" -P "$PORT" -f "$ROOT/pon.conf" >"$ROOT/pon.out" 2>&1 &
    PON_PID=$!
    PIDS+=($PON_PID)
    t1=
    for _ in $(seq 3000); do
        kill -0 "$PON_PID" 2>/dev/null || { echo "startup: pon ended; $(cat "$ROOT/pon.out")" >&2; exit 1; }
        if prompt_seen "$PORT" 2>/dev/null; then
            t1=$(now_ms)
            break
        fi
        sleep 0.01
    done
    [ -n "$t1" ] || { echo "startup: the vty did not answer" >&2; exit 1; }
    echo "start-up to prompt on an empty configuration: $((t1 - t0)) ms"
    TIMES+=($((t1 - t0)))
    stop_all
done
SORTED=($(printf '%s\n' "${TIMES[@]}" | sort -n))
echo "summary: start to vty prompt, empty configuration, slowest of $RUNS | ${SORTED[-1]} ms (median ${SORTED[$((RUNS / 2))]} ms) | - | - | every start < 300 ms"
