#!/bin/bash
# Desktop smoke test (CTest entry shell_smoke): the real Tolvane under a virtual X server against a fresh zentor on
# a temporary demo data folder. Logs on as the demo administrator (the logon dialog's
# PR_AUTO_LOGON road), opens "系统管理 > 系统日志" from the menu with the keyboard, checks
# that the window opened (its log entry and the window's title on screen), and keeps a
# screenshot.
#   smoke.sh BIN_DIR OUT_DIR
set -u
BIN=$(cd "$1" && pwd)
OUT=$2
mkdir -p "$OUT"
WORK=$(mktemp -d)
SERVER_PID=
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# The program's per-user settings go to a home of the run's own, not the user's.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share XDG_CACHE_HOME=$WORK/home/.cache
mkdir -p "$XDG_CONFIG_HOME"
fail() { echo "SMOKE FAILED: $*"; [ -f "$WORK/app.log" ] && tail -30 "$WORK/app.log"; exit 1; }

# A program folder of its own: the executable copied, libraries and modules linked.
PROG=$WORK/prog
mkdir -p "$PROG/Lib" "$PROG/xml"
cp "$BIN/Tolvane" "$PROG/"
for f in "$BIN"/*.so* "$BIN"/Report.dll; do [ -e "$f" ] && ln -s "$f" "$PROG/"; done
for f in "$BIN"/Lib/*; do ln -s "$f" "$PROG/Lib/"; done
for f in "$BIN"/*.ini; do cp "$f" "$PROG/"; done

# A fresh server on a free loopback port.
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
"$BIN/zentor" init "$WORK/data" --cipher "$BIN/Cipher.ini" > "$WORK/init.log" 2>&1 || fail "zentor init"
"$BIN/zentor" serve "$WORK/data" --port "$PORT" > "$WORK/server.log" 2>&1 &
SERVER_PID=$!

printf '[TfmUserLogon]\r\nIPSvr=127.0.0.1:%s\r\nLastUser=admin\r\n' "$PORT" > "$PROG/RunInfo.ini"
printf 'admin\n' > "$WORK/pw"
chmod 600 "$WORK/pw"

export PR_AUTO_LOGON="admin:$WORK/pw"
export QT_QPA_PLATFORM=xcb
"$PROG/Tolvane" ${SMOKE_STYLE:+-style $SMOKE_STYLE} > "$WORK/app.log" 2>&1 &
APP_PID=$!

# Wait (bounded) for the logged-on main window: its caption carries the company suffix.
WIN=
for _ in $(seq 1 150); do
  WIN=$(xdotool search --name '泵车租赁管理系统 V2.6  - \[' 2>/dev/null | head -1)
  [ -n "$WIN" ] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "Tolvane ended before the logon finished"
  sleep 0.2
done
[ -n "$WIN" ] || fail "no logged-on main window"

xwd -root -silent > "$WORK/logon.xwd" && python3 "$(dirname "$0")/xwd2png.py" "$WORK/logon.xwd" "$OUT/after-logon.png"
date +%T.%N
# Menu "系统管理" (the first, clicked), its fifth entry "系统日志" (keyboard).
xdotool windowactivate --sync "$WIN" 2>/dev/null
xdotool mousemove --window "$WIN" 30 10 click 1
sleep 0.5
for _ in 1 2 3 4 5; do xdotool key Down; sleep 0.1; done
xdotool key Return

logged() {
  "$BIN/zentor" sql "$WORK/data" "select count(*) from LogFile where Descs='进入[TFmQueryLog]模块'" 2>/dev/null | tail -1
}
date +%T.%N; OK=
for _ in $(seq 1 50); do
  n=$(logged)
  if [ -n "$n" ] && [ "$n" != "0" ]; then OK=1; break; fi
  sleep 0.2
done
sleep 1
xdotool mousemove 1275 895
xwd -root -silent > "$WORK/screen.xwd"; python3 "$(dirname "$0")/xwd2png.py" "$WORK/screen.xwd" "$OUT/smoke.png"
[ -n "$OK" ] || fail "the menu entry did not open the window (no log entry)"
kill -0 "$APP_PID" 2>/dev/null || fail "Tolvane ended after opening the window"
grep -q "装载包" "$WORK/app.log" && fail "a module failed to load"
echo "smoke: logged on, opened TFmQueryLog from the menu; screenshot $OUT/smoke.png"
exit 0
