#!/usr/bin/env bash
# Runs one benchmark program once, briefly, to check that it still runs: every benchmark with
# a very short minimum time, windows offscreen, home, settings and temporary files in a
# folder of its own that is removed afterwards. Fails when the program fails or crashes, or
# when a benchmark reports an error. Usage: bench-once.sh <program> [benchmark options]
set -uo pipefail
program=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-once.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/tmp"
out="$work/output.txt"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen \
    "$program" --benchmark_min_time=0.001 "$@" >"$out" 2>&1
rc=$?
cat "$out"
if [ "$rc" -ne 0 ]; then
    echo "bench-once: $(basename "$program") ended with status $rc" >&2
    exit 1
fi
if grep -q "ERROR OCCURRED" "$out"; then
    echo "bench-once: a benchmark of $(basename "$program") reported an error" >&2
    exit 1
fi
