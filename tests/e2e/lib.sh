# What the end-to-end scripts share. Source it with the build directory as
# BUILD set. The scripts run the real kosaver.scr under Wine on the display
# that scripts/wine-session started (or $DISPLAY), with real input from
# xdotool, and stop only what they started.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
state=${KOSAVER_WINE_STATE:-$here/build/win32}
[ -n "${DISPLAY:-}" ] || [ ! -f "$state/display" ] || export DISPLAY=$(cat "$state/display")
export WINEPREFIX=${KOSAVER_WINEPREFIX:-$state/wineprefix}
wine_run=$here/scripts/wine-run
saver=$BUILD/host/kosaver.scr
probe=$BUILD/tests/e2e/saverprobe.exe
system32=$WINEPREFIX/drive_c/windows/system32
work=$(mktemp -d)
saver_pid=
cleanups=()

fail() { echo "FAILED: $*"; exit 1; }
ok() { echo "ok: $*"; }

# Windows path of a file on this machine (Wine's drive Z: is /).
winpath() { echo "Z:$1" | tr / '\\'; }

cleanup() {
  local i
  if [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; then kill "$saver_pid" 2>/dev/null || true; fi
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[$i]}" || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the saver with the given arguments in the background; its output
# names the mode it picked.
start_saver() {
  "$wine_run" "$probe" run "$(winpath "$saver")" "$@" >"$work/saver.out" 2>&1 &
  saver_pid=$!
}

# Waits for a window with this title; false after the deadline.
wait_for_window() {
  local title=$1 deadline=$((SECONDS + ${2:-30}))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --name "^$title\$" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

running() { kill -0 "$saver_pid" 2>/dev/null; }

# Waits for the saver to end; sets code to its exit code, or to "timeout"
# when it did not end within the deadline.
wait_for_exit() {
  local deadline=$((SECONDS + ${1:-20}))
  while running; do
    [ $SECONDS -lt $deadline ] || { code=timeout; return; }
    sleep 0.1
  done
  code=0
  wait "$saver_pid" || code=$?
  saver_pid=
}

# The fraction of the screen that is not black, from a screenshot.
lit_fraction() {
  xwd -root -silent | convert xwd:- -colorspace gray -threshold 1% -format '%[fx:mean]' info:
}

# Whether any pixel of the screen is not black: some modes draw no more than a
# line or a few dots at first.
screen_lit() { awk -v f="$(lit_fraction)" 'BEGIN { exit !(f > 0) }'; }

# Waits until something is drawn on the screen; false after the deadline.
wait_for_drawing() {
  local deadline=$((SECONDS + ${1:-30}))
  while [ $SECONDS -lt $deadline ]; do
    screen_lit && return 0
    sleep 0.5
  done
  return 1
}

# Sets a registry value for this test; it is deleted again at the end (the
# test prefix holds none of the values these tests set).
#   set_registry KEY NAME TYPE DATA
set_registry() {
  local key=$1 name=$2 type=$3 data=$4
  cleanups+=("delete_registry '$key' '$name'")
  "$wine_run" reg add "$key" /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1
}

delete_registry() { "$wine_run" reg delete "$1" /v "$2" /f >/dev/null 2>&1 || true; }

settings_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers'
desktop_key='HKCU\Control Panel\Desktop'
kosaver_key='HKCU\Software\Kosaver'

# Puts the password provider stand-in into the system directory for this test.
install_password_provider() {
  cp "$BUILD/companions/password.cpl" "$system32/password.cpl"
  cleanups+=("rm -f '$system32/password.cpl'")
}
