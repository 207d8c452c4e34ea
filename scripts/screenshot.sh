#!/usr/bin/env bash
# Takes a PNG screenshot of an X display (for the virtual display run.sh starts).
#   scripts/screenshot.sh DISPLAY OUT.png
# The root picture of the virtual display can show a dialog's inside as black although the
# dialog is painted, so each window the window manager lists is dumped on its own and laid
# over the root picture in stacking order (lowest first), and open menus over them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 2 ]] || { echo "usage: $0 DISPLAY OUT.png" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xwd -display "$1" -root -silent > "$work/root.xwd"
layers=()
stack=$(xprop -display "$1" -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr -d ',')
n=0
for id in $stack; do
  info=$(xwininfo -display "$1" -id "$id" 2>/dev/null) || continue
  grep -q 'Map State: IsViewable' <<<"$info" || continue
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  n=$((n + 1))
  xwd -display "$1" -id "$id" -silent > "$work/$n.xwd" 2>/dev/null || continue
  layers+=("$work/$n.xwd" "$x" "$y")
done
# Menus and other pop-ups are not managed: lay the viewable ones on top of everything.
for id in $(xwininfo -display "$1" -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
  info=$(xwininfo -display "$1" -id "$id" 2>/dev/null) || continue
  grep -q 'Override Redirect State: yes' <<<"$info" && grep -q 'Map State: IsViewable' <<<"$info" || continue
  w=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<<"$info")
  ((w > 1)) || continue
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  n=$((n + 1))
  xwd -display "$1" -id "$id" -silent > "$work/$n.xwd" 2>/dev/null || continue
  layers+=("$work/$n.xwd" "$x" "$y")
done
python3 "$root/tests/shell/smoke/xwd2png.py" "$work/root.xwd" "$2" "${layers[@]}"
echo "screenshot: $2"
