#!/usr/bin/env bash
# Builds the editor and runs it under Wine, in a prefix of the project's own (build/wine-run),
# never the user's ~/.wine. With a display the editor opens there and the script returns when
# it is closed. Without one it runs on a virtual display (Xvfb), pastes a few lines of Chinese
# text, and writes two screenshots: build/screenshot.png with the 文件 menu open and
# build/screenshot-password.png with the password prompt of 加密 (the README's pictures); then
# it closes the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh

build=${VANTREL_BUILD_DIR:-$root/build/mingw}  # the mingw preset's own directory unless told
[ -f "$build/CMakeCache.txt" ] || cmake --preset mingw -B "$build" >/dev/null
cmake --build "$build" -j2 --target vantrel-notepad
exe=$build/editor/vantrel-notepad.exe

given_display=${DISPLAY:-}
source scripts/wine-env.sh
editor=""
cleanup() {
  if [ -n "$editor" ]; then
    kill "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
  fi
  wine_down
}
trap cleanup EXIT
wine_one_cpu
wine_up "$root/build/wine-run"

if [ -n "$given_display" ]; then
  status=0
  wine "$exe" || status=$?
  exit "$status"
fi

wine "$exe" &
editor=$!
deadline=$((SECONDS + 60))
until [ -n "$(editor_window)" ]; do
  kill -0 "$editor" 2>/dev/null || { echo "run-editor: the editor ended before its window appeared" >&2; exit 1; }
  [ "$SECONDS" -lt "$deadline" ] || { echo "run-editor: the editor's window did not appear within 60 s" >&2; exit 1; }
  sleep 0.5
done
sleep 1  # let it paint

# Writes the screen around the editor's window (and any box in front of it) to $1.
shoot() {
  local x y width height
  read -r x y width height < <(xwininfo -id "$(editor_window)" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  local margin=20
  import -window root -crop "$((width + 2 * margin))x$((height + 2 * margin))+$((x - margin))+$((y - margin))" +repage "$1"
}

sample=$'周五下午三点在图书馆见面，记得带上笔记本。\r\n项目预算已批准，下周一开始实施。\r\n密码提示 hint: 我们第一次见面的地方'
printf '%s' "$sample" | xclip -selection clipboard
xdotool key --clearmodifiers ctrl+v
sleep 0.5
xdotool key F10 Down  # the 文件 menu
sleep 1
shoot "$root/build/screenshot.png"
xdotool key Escape Escape  # close the menu, leave the menu bar
sleep 0.5
xdotool key F10 Right Down Return  # 高级 → 加密
sleep 1
xdotool type --delay 50 'secret'
sleep 0.5
shoot "$root/build/screenshot-password.png"
echo "run-editor: the editor is running on a virtual display; screenshots:" \
  "$root/build/screenshot.png $root/build/screenshot-password.png"
