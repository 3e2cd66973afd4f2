#!/bin/bash
# Start-up to the vty prompt against boardsim: the daemon started, then a connection tried every
# 10 ms until the vty answers with its prompt. Several runs on an empty configuration, then
# several on the saved configuration of 512 ONUs that bench_cli generates (bench_cli --write).
#
#   $1  build directory (build/release); $2  runs of each configuration (7)
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
RUNS=${2:-7}
PON=$BUILD/core/pon
BOARDSIM=$BUILD/sim/boardsim/boardsim
NSMPEER=$BUILD/sim/nsmpeer/nsmpeer
CLIBENCH=$BUILD/bench/bench_cli
for p in "$PON" "$BOARDSIM" "$NSMPEER" "$CLIBENCH"; do
    [ -x "$p" ] || { echo "startup: $p is not built" >&2; exit 1; }
done
ROOT=$(mktemp -d /tmp/pon_startup.XXXXXX)
SAVED=$(mktemp -d /tmp/pon_startup_conf.XXXXXX)
PIDS=()
stop_all() {
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    PIDS=()
}
trap 'stop_all; [ -n "${KEEP:-}" ] || rm -rf "$ROOT" "$SAVED"' EXIT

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

# The saved configuration of 512 ONUs, written by the daemon's own command tree.
mkdir -p "$SAVED/write"
"$CLIBENCH" --write "$SAVED/write" "$SAVED/pon.conf" >/dev/null ||
    { echo "startup: the 512-ONU configuration was not written" >&2; exit 1; }

# One start with the configuration $1 (empty: none); ELAPSED is the milliseconds to the prompt.
start_once() {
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
    if [ -n "$1" ]; then cp "$1" "$ROOT/pon.conf"; else : >"$ROOT/pon.conf"; fi
    PORT=$((20000 + RANDOM % 20000))
    while port_busy "$PORT"; do PORT=$((PORT + 1)); done

    "$NSMPEER" -r "$ROOT/nsm.record" sim/nsmpeer/box.script >"$ROOT/nsmpeer.out" 2>&1 &
    PIDS+=($!)
    "$BOARDSIM" --log "$ROOT/frames.log" >"$ROOT/boardsim.out" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 200); do [ -S "$ROOT/var/run/boardsim.ctl" ] && break; sleep 0.01; done

    t0=$(now_ms)
    # The ACL commands are on, as on the boxes whose configuration has ACLs.
    PON_ACL_COMMANDS=1 PON_LOG_FILE="$ROOT/pon.log" "$PON" -P "$PORT" -f "$ROOT/pon.conf" >"$ROOT/pon.out" 2>&1 &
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
    stop_all
    # The vty listens once the saved configuration is read; a start that refused lines did
    # less than the work measured.
    local refused
    refused=$(sed -n 's/.*vty: read [0-9]* lines of .*, \([0-9]*\) refused.*/\1/p' "$ROOT/pon.log" | tail -1)
    [ "${refused:-0}" = 0 ] || { echo "startup: $refused lines of the configuration refused" >&2; exit 1; }
    ELAPSED=$((t1 - t0))
}

# Runs $RUNS starts with the configuration $2 (empty: none) and prints them, described by $1.
measure() {
    local times=() sorted
    for _ in $(seq "$RUNS"); do
        start_once "$2"
        echo "start-up to prompt, $1: $ELAPSED ms"
        times+=("$ELAPSED")
    done
    sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    echo "start-up to prompt, $1: min ${sorted[0]} ms, median ${sorted[$((RUNS / 2))]} ms, max ${sorted[-1]} ms"
    echo "summary: start to vty prompt, $1, slowest of $RUNS | ${sorted[-1]} ms (min ${sorted[0]}, median ${sorted[$((RUNS / 2))]}) | - | - | every start < 300 ms"
}

measure "empty configuration" ""
measure "saved configuration of 512 ONUs" "$SAVED/pon.conf"
