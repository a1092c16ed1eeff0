#!/usr/bin/env bash
# Runs VelmoraDemo.exe under Wine on a virtual X display of its own and
# drives it with demo_driver.exe, with the fake VelmoraDll.dll beside it.
#   run_gui_test.sh VelmoraDemo.exe VelmoraDll.dll demo_driver.exe WORK_DIR [pose]
# WORK_DIR receives the program folders and the test's own Wine prefix.
# With "pose" the dialog is left open in a worked state and a screenshot of
# the dialog is written to WORK_DIR/VelmoraDemo.png.
set -euo pipefail
demo_exe=$1 fake_dll=$2 driver=$3 work=$4 mode=${5:-test}
mkdir -p "$work"
work=$(cd "$work" && pwd)

export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8

# The Windows texts use the font 宋体: stand a CJK font from the system in
# for it, and let Wine draw the caption bars itself (there is no window
# manager on the virtual display). A .reg file of regedit is UTF-16.
settings() {
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
    '"宋体"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' | iconv -f UTF-8 -t UTF-16LE
}

run_on_display() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  settings >"$work/settings.reg"
  wine regedit /S "$(winepath -w "$work/settings.reg")" >/dev/null 2>&1
  wineserver -w
  status=0
  if [ "$mode" = pose ]; then
    rm -f "$work/app/posed" "$work/VelmoraDemo.png"
    wine "$work/demo_driver.exe" pose "$(winepath -w "$work/app")" &
    for _ in $(seq 1 150); do [ -f "$work/app/posed" ] && break; sleep 0.2; done
    sleep 0.5
    read -r width height left top <"$work/app/posed" || true
    import -window root -crop "${width:-1024}x${height:-768}+${left:-0}+${top:-0}" +repage \
      "$work/VelmoraDemo.png" || status=1
  else
    wine "$work/demo_driver.exe" test "$(winepath -w "$work/app")" "$(winepath -w "$work/nodll")" || status=$?
  fi
  wineserver -k || true
  return $status
}

# The script runs twice: first here, to lay out the folders and start the
# display, then on the display.
if [ "${VELMORA_ON_DISPLAY:-}" = 1 ]; then
  run_on_display
  exit
fi
rm -rf "$work/app" "$work/nodll"
mkdir -p "$work/app" "$work/nodll"
cp "$demo_exe" "$fake_dll" "$work/app/"
cp "$demo_exe" "$work/nodll/"
cp "$driver" "$work/"
VELMORA_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
