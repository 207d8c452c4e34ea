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
cleanup() { [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [[ -x "$bin/zentor" ]]; then
  [[ -d "$data" ]] || "$bin/zentor" init "$data"
  "$bin/zentor" serve "$data" &
  server_pid=$!
fi

if [[ -x "$bin/Tolvane" ]]; then
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display; starting the client under Xvfb"
    exec_cmd=(xvfb-run -a "$bin/Tolvane")
  else
    exec_cmd=("$bin/Tolvane")
  fi
  (cd "$bin" && "${exec_cmd[@]}")
elif [[ -n "$server_pid" ]]; then
  echo "run: the client is not built yet; the server is listening (Ctrl+C to stop)"
  wait "$server_pid"
else
  echo "run: built what exists; see README.md for the state of the program"
fi
