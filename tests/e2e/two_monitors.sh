# What the two-monitor end-to-end scripts share. Source it with conf (the
# Xorg layout) and BUILD set: it starts an X server of the test's own with the
# dummy video driver and Xinerama (Wine then sees each screen of the layout as
# a monitor), a window manager and a wineserver of its own, paints the
# desktop in one colour and lists the monitors in heads (WxH+X+Y in X
# coordinates). Everything it starts is stopped at the end.

# A prefix and wineserver of these tests' own, kept in the build tree so that
# later runs skip creating it; it lives apart from the shared session's
# because Wine reads the monitors once per wineserver.
export KOSAVER_WINE_STATE=$BUILD/tests/e2e/two-monitors
export KOSAVER_WINEPREFIX=$KOSAVER_WINE_STATE/wineprefix
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
mkdir -p "$KOSAVER_WINE_STATE"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
pixels="python3 $here/tests/e2e/screen_pixels.py"
desktop='#2b7c4d'

# The X server, on the first free display number.
mkdir -p "$work/xorg.d"
Xorg -config "$conf" -configdir "$work/xorg.d" -noreset -nolisten tcp -logfile "$work/xorg.log" \
  -displayfd 3 3>"$work/display" </dev/null >/dev/null 2>&1 &
xorg_pid=$!
cleanups+=("kill $xorg_pid")
deadline=$((SECONDS + 30))
until [ -s "$work/display" ]; do
  [ $SECONDS -lt $deadline ] || fail "Xorg did not start: $(tail -5 "$work/xorg.log" 2>/dev/null)"
  kill -0 "$xorg_pid" 2>/dev/null || fail "Xorg ended: $(grep -E '\(EE\)' "$work/xorg.log" | head -5)"
  sleep 0.1
done
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")

# The monitors as WxH+X+Y in X coordinates.
mapfile -t heads < <(xdpyinfo -ext XINERAMA | sed -nE 's/^ *head #[0-9]+: ([0-9]+x[0-9]+) @ ([0-9]+),([0-9]+).*/\1+\2+\3/p')
[ ${#heads[@]} -eq 2 ] || fail "the X server should show two monitors, shows ${#heads[@]}"

openbox </dev/null >/dev/null 2>&1 &
cleanups+=("kill $!")

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
/usr/lib/wine/wineserver32 -p </dev/null >/dev/null 2>&1 &
cleanups+=("wineserver -k 2>/dev/null")
"$wine_run" cmd /c exit </dev/null >/dev/null 2>&1 || true

delete_registry "$desktop_key" ScreenSaveUsePassword
delete_registry "$settings_key" "Mouse Threshold"
for value in Modes Monitors Cycle; do delete_registry "$kosaver_key" $value; done
xsetroot -solid "$desktop"

# Prints per monitor the pixels of the desktop colour and the drawn ones.
# xwd walks the windows when they use more than one visual and fails when one
# of them goes away meanwhile (as when the saver ends): it then tries again.
count_pixels() {
  local try
  for try in 1 2 3 4 5; do
    xwd -root -silent >"$work/screen.xwd" 2>/dev/null && break
  done
  $pixels "$desktop" "${heads[@]}" <"$work/screen.xwd"
}

# The number of pixels of a monitor (WxH+X+Y).
area_of() { local size=${1%%+*}; echo $((${size%x*} * ${size#*x})); }

# Waits until every monitor shows the desktop colour only; false after the
# deadline.
wait_for_desktop() {
  local deadline=$((SECONDS + 20)) counts
  while [ $SECONDS -lt $deadline ]; do
    counts=$(count_pixels | awk '{ printf "%s ", $1 }')
    [ "$counts" = "$(for h in "${heads[@]}"; do printf '%s ' "$(area_of "$h")"; done)" ] && return 0
    sleep 0.2
  done
  return 1
}

# Starts the saver and waits until it has drawn and no monitor shows a pixel
# of the desktop; fails with the counts per monitor after the deadline.
start_and_cover() {
  start_saver /s
  wait_for_window SaverWindow || fail "no SaverWindow appeared"
  local deadline=$((SECONDS + 30)) counts
  while :; do
    counts=$(count_pixels)
    awk '{ left += $1; lit += $2 } END { exit !(left == 0 && lit > 0) }' <<<"$counts" && break
    [ $SECONDS -lt $deadline ] ||
      fail "pixels of the desktop colour, drawn pixels per monitor (${heads[*]}): $(tr '\n' ';' <<<"$counts")"
    sleep 0.2
  done
}

# The monitor (WxH+X+Y) a window of the saver covers exactly, by its title.
monitor_of_window() {
  local title=$1 area h
  area=$(xwininfo -id "$(xdotool search --name "^$title\$" | head -1)" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width/ { w = $NF } /Height/ { h = $NF }
         END { print w "x" h "+" x "+" y }')
  for h in "${heads[@]}"; do [ "$h" = "$area" ] && { echo "$h"; return 0; }; done
  echo "none ($area)"
  return 1
}

# The centre of a monitor (WxH+X+Y) as "X Y".
centre_of() {
  local size=${1%%+*} origin=${1#*+}
  echo $((${origin%+*} + ${size%x*} / 2)) $((${origin#*+} + ${size#*x} / 2))
}
