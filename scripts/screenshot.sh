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
n=0

# Adds window $2 as a layer when it is viewable, wider than a pixel, and (with $3 set) an
# unmanaged pop-up.
add_layer() {
  local info x y w
  info=$(xwininfo -display "$1" -id "$2" 2>/dev/null) || return 0
  grep -q 'Map State: IsViewable' <<<"$info" || return 0
  [[ -z "${3:-}" ]] || grep -q 'Override Redirect State: yes' <<<"$info" || return 0
  w=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<<"$info")
  ((w > 1)) || return 0
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  n=$((n + 1))
  xwd -display "$1" -id "$2" -silent > "$work/$n.xwd" 2>/dev/null || return 0
  layers+=("$work/$n.xwd" "$x" "$y")
}

for id in $(xprop -display "$1" -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr -d ','); do
  add_layer "$1" "$id"
done
# Menus and other pop-ups are not managed: lay them on top of everything.
for id in $(xwininfo -display "$1" -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
  add_layer "$1" "$id" popup
done
python3 "$root/tests/shell/smoke/xwd2png.py" "$work/root.xwd" "$2" "${layers[@]}"
echo "screenshot: $2"
