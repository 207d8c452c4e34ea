#!/usr/bin/env bash
# Takes a PNG screenshot of an X display (for the virtual display run.sh starts).
#   scripts/screenshot.sh DISPLAY OUT.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 2 ]] || { echo "usage: $0 DISPLAY OUT.png" >&2; exit 2; }
tmp=$(mktemp --suffix=.xwd)
trap 'rm -f "$tmp"' EXIT
xwd -display "$1" -root -silent > "$tmp"
python3 "$root/tests/shell/smoke/xwd2png.py" "$tmp" "$2"
echo "screenshot: $2"
