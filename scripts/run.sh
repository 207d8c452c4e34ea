#!/usr/bin/env bash
# Sets up and runs the program: builds, starts the stand-in server on a demo
# database (created on first run in demo-data/), then launches the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
data=${DEMO_DATA:-$root/demo-data}
"$root/scripts/setup.sh"
bin="$build/bin"

server_pid=""
xvfb_pid=""
wm_pid=""
cleanup() {
  local pid
  for pid in "$wm_pid" "$xvfb_pid" "$server_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

# No display: a virtual one (Xvfb) on the first free number, with a small window
# manager when one is installed, so that windows get title bars and the main window
# is maximised. The terminal says which display it is and how to look at it.
start_virtual_display() {
  local n=99
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    sleep 0.1
  done
  local wm=""
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    wm=", window manager openbox"
    # A window mapped before the manager has taken the screen is never managed (it stays
    # unmapped): wait until openbox says it runs.
    for _ in $(seq 1 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
  echo "run: no display; started the virtual display $DISPLAY (1280x900$wm)"
  echo "run: to see it, take a screenshot from another terminal:"
  echo "       $root/scripts/screenshot.sh $DISPLAY screen.png"
}

if [[ -x "$bin/zentor" ]]; then
  [[ -d "$data" ]] || "$bin/zentor" init "$data"
  "$bin/zentor" serve "$data" &
  server_pid=$!
fi

# The logon proposes the demo server (address:port) until the user has logged on elsewhere:
# the server box is remembered in RunInfo.ini beside the program.
propose_demo_server() {
  local ini="$bin/RunInfo.ini" port
  port=$(sed -n 's/^[[:space:]]*Port[[:space:]]*=[[:space:]]*\([0-9][0-9]*\).*/\1/p' "$data/zentor.ini" 2>/dev/null | head -n1)
  local server="127.0.0.1:${port:-4455}"
  [[ -f "$ini" ]] || : >"$ini"
  # The program writes the file with CRLF line ends; lines are compared without them.
  awk -v server="$server" '
    { line = $0; sub(/\r$/, "", line) }
    line ~ /^\[/ { if (in_logon && !done) { print "IPSvr=" server "\r"; done = 1 } in_logon = (line == "[TfmUserLogon]") }
    in_logon && line ~ /^IPSvr=/ { done = 1; if (line == "IPSvr=") { print "IPSvr=" server "\r"; next } }
    { print }
    END { if (!done) { if (!in_logon) print "[TfmUserLogon]\r"; print "IPSvr=" server "\r" } }
  ' "$ini" >"$ini.new" && mv "$ini.new" "$ini"
}
[[ -n "$server_pid" && -d "$bin" ]] && propose_demo_server

if [[ -x "$bin/Tolvane" ]]; then
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    start_virtual_display
  fi
  (cd "$bin" && "$bin/Tolvane")
elif [[ -n "$server_pid" ]]; then
  echo "run: the client is not built yet; the server is listening (Ctrl+C to stop)"
  wait "$server_pid"
else
  echo "run: built what exists; see README.md for the state of the program"
fi
