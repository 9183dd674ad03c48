#!/usr/bin/env bash
# The editor's Debian package as a user meets it: lintian and desktop-file-validate find no
# fault; dpkg -i; the man page and icons are where the menu and man look; as an unprivileged
# user with a fresh home, vantrel-notepad makes a Wine prefix and shows the editor with the same
# Chinese menu bar and drawn caption buttons as the project's own prefix (screenshots compared
# region by region); closing the window ends every Wine process; a second start reuses the
# prefix, a prefix of older settings is updated with the user's files kept; a missing display
# or Wine is one line on stderr and status 1; dpkg -r removes the package's files and leaves
# the user's prefix.
# usage: notepad_deb_test.sh DIST_DIR VERSION   (as root, under Wine: wine_up's DISPLAY and
#                                                 WINEPREFIX, the reference prefix)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
dist=$1 version=$2
need dpkg dpkg-deb lintian desktop-file-validate man setpriv wine xwininfo xdotool import compare \
  identify ps unzip
[ "$(id -u)" -eq 0 ] || fail "needs root, to install the package"
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || fail "no Wine session (scripts/wine-env.sh)"
deb="$dist/vantrel-notepad_${version}_amd64.deb"
[ -f "$deb" ] || fail "$deb is missing"
dpkg-query -W -f='${Status}' vantrel-notepad 2>/dev/null | grep -q 'installed' &&
  fail "a vantrel-notepad package is already installed; remove it (dpkg -r vantrel-notepad) first"

# A user of its own: other tests run Wine as nobody, and no process of this one may be left.
uid=64123
scratch=$(mktemp -d)
chmod 755 "$scratch"
mkdir "$scratch/home"
chown "$uid:$uid" "$scratch/home"
user_prefix="$scratch/home/.local/share/vantrel-notepad"
editor=""
cleanup() {
  [ -z "$editor" ] || kill "$editor" 2>/dev/null || true
  [ ! -d "$user_prefix" ] || as_user env WINEPREFIX="$user_prefix" wineserver -k 2>/dev/null || true
  dpkg -r vantrel-notepad >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Runs "$@" as the unprivileged user, with the fresh home and a desktop session's environment.
as_user() {
  setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env -i HOME="$scratch/home" USER=notepad-test PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LANG=C.UTF-8 "$@"
}

lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian:"$'\n'"$lintian_out"
dpkg-deb -x "$deb" "$scratch/unpacked"
desktop="$scratch/unpacked/usr/share/applications/vantrel-notepad.desktop"
validate_out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$validate_out" ] ||
  fail "desktop-file-validate:"$'\n'"$validate_out"
for line in 'Name=Vantrel Notepad' 'Name[zh_CN]=Vantrel加密记事本' 'Exec=vantrel-notepad' \
  'Icon=vantrel-notepad' 'Categories=Utility;TextEditor;'; do
  grep -q -x -F "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in wine wine64 fonts-wqy-microhei; do
  [[ ", $depends," == *", $package,"* ]] || fail "the package does not depend on $package: $depends"
done
echo "notepad deb: lintian and desktop-file-validate report nothing; depends on $depends"

dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
installed=$(dpkg -L vantrel-notepad | while read -r path; do [ -d "$path" ] || echo "$path"; done)
[ "$(command -v vantrel-notepad)" = /usr/bin/vantrel-notepad ] || fail "vantrel-notepad is not on the PATH"
unzip -q "$dist/VantrelNotepad-$version-win64-portable.zip" vantrel-notepad.exe -d "$scratch/zip"
cmp -s /usr/lib/vantrel-notepad/vantrel-notepad.exe "$scratch/zip/vantrel-notepad.exe" ||
  fail "the packaged editor differs from the portable zip's"
for size in 16 32; do
  icon=/usr/share/icons/hicolor/${size}x$size/apps/vantrel-notepad.png
  [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x$size" ] ||
    fail "$icon is not a ${size}x$size PNG"
done
page=$(man -w vantrel-notepad) || fail "man -w finds no page"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "the man page renders with warnings:"$'\n'"$warnings"
# The font holds a glyph for every character the box can show of sealed text, so Wine's text
# layout never looks for another font: control characters, GBK (decoded by Python's codec,
# which lacks the user-defined area Windows maps to U+E000..U+E765) and the placeholders.
missing=$(/usr/bin/python3 - /usr/share/vantrel-notepad/vantrel-hei.ttf <<'PY'
import sys
from fontTools.ttLib import TTFont
cmap = TTFont(sys.argv[1])["cmap"].getBestCmap()
chars = {c for c in range(0x01, 0x80) if c != 0x09}
chars |= set(range(0xE000, 0xE766)) | set(range(0xF700, 0xF800))
for lead in range(0x81, 0xFF):
    for trail in range(0x40, 0xFF):
        try:
            chars.add(ord(bytes([lead, trail]).decode("gbk")))
        except UnicodeDecodeError:
            pass
print(" ".join("U+%04X" % c for c in sorted(chars - set(cmap))))
PY
) || fail "cannot read the packaged font"
# WenQuanYi Micro Hei itself lacks these three GBK characters.
[ "$missing" = "U+0251 U+0261 U+2609" ] || fail "the packaged font lacks: $missing"
echo "notepad deb: installed; the editor is the zip's; icons, man page and font in place"

# Errors before Wine starts: one line on stderr, status 1.
expect_refusal() {
  local what=$1 err status=0
  shift
  err=$(as_user "$@" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 1 ] || fail "$what: status $status, expected 1"
  [ "$(wc -l <<<"$err")" -eq 1 ] && [[ $err == vantrel-notepad:* ]] ||
    fail "$what: stderr is not one line of vantrel-notepad's:"$'\n'"$err"
}
expect_refusal "no display" env -u DISPLAY vantrel-notepad
expect_refusal "no Wine" env PATH=/nonexistent /usr/bin/vantrel-notepad
[ ! -e "$user_prefix" ] || fail "a refused start made the prefix"
echo "notepad deb: no display, no Wine: one line on stderr and status 1"

# The editor's window as a picture, in regions: the caption buttons and the menu bar (above the
# edit box, whose caret blinks).
shoot_regions() {
  local id x y width height
  id=$(editor_window)
  read -r x y width height < <(xwininfo -id "$id" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  import -window root -crop "${width}x${height}+$x+$y" +repage "$1-window.png"
  convert "$1-window.png" -gravity northeast -crop 80x26+0+0 +repage "$1-caption.png"
  convert "$1-window.png" -crop 120x16+0+25 +repage "$1-menu.png"
}

# The user's processes that still run (ended ones whose parent is gone wait as zombies for a
# reaper this machine may not have).
wine_processes_of_user() {
  ps -u "$uid" -o stat=,pid=,args= | awk '$1 !~ /^Z/'
}

close_editor() {
  xdotool key --clearmodifiers Escape
}

# The reference: the packaged editor in the project's prefix.
wine /usr/lib/vantrel-notepad/vantrel-notepad.exe >/dev/null 2>&1 &
editor=$!
wait_for_editor_window
sleep 1
shoot_regions "$scratch/reference"
close_editor
wait "$editor" || fail "the reference editor ended with status $?"
editor=""

# Starts vantrel-notepad as the user; checks the window against the reference; closes it and
# checks that no Wine process of the user is left. Prints the seconds until the window showed.
start_as_user() {
  local name=$1 started=$SECONDS status=0 region
  as_user vantrel-notepad >"$scratch/$name.out" 2>"$scratch/$name.err" &
  editor=$!
  wait_for_editor_window
  local shown=$((SECONDS - started))
  sleep 1
  shoot_regions "$scratch/$name"
  for region in caption menu; do
    compare -metric AE "$scratch/reference-$region.png" "$scratch/$name-$region.png" null: 2>/dev/null ||
      fail "$name start: the $region differs from the project's prefix ($scratch/$name-$region.png)"
  done
  close_editor
  wait "$editor" || status=$?
  editor=""
  [ "$status" -eq 0 ] || fail "$name start: vantrel-notepad ended with status $status: $(cat "$scratch/$name.err")"
  local left
  left=$(wine_processes_of_user)
  [ -z "$left" ] || fail "$name start: Wine processes are left:"$'\n'"$left"
  echo "$shown"
}

first=$(start_as_user first)
[ -f "$user_prefix/system.reg" ] && [ -f "$user_prefix/.vantrel-ready" ] ||
  fail "the first start made no prefix in $user_prefix"
grep -q 'making the Wine prefix' "$scratch/first.err" || fail "the first start did not say it makes the prefix"
note="$user_prefix/drive_c/users/notepad-test-note.txt"
as_user sh -c "printf '便笺' >'$note'"
second=$(start_as_user second)
[ ! -s "$scratch/second.err" ] || fail "the second start said: $(cat "$scratch/second.err")"
echo "notepad deb: first start ${first} s (makes the prefix), second ${second} s (reuses it); same" \
  "caption buttons and menu bar as the project's prefix; no Wine process left after closing"

# A prefix of older settings: updated in place, the user's file kept.
echo older >"$user_prefix/.vantrel-ready"
start_as_user upgrade >/dev/null
cmp -s "$user_prefix/.vantrel-ready" <(cat /usr/share/vantrel-notepad/prefix.reg \
  /usr/share/vantrel-notepad/vantrel-hei.ttf | sha256sum | cut -d' ' -f1) ||
  fail "the prefix of older settings was not brought up to date"
[ "$(cat "$note")" = 便笺 ] || fail "bringing the prefix up to date lost the user's file"
echo "notepad deb: a prefix of older settings is updated in place and keeps the user's file"

dpkg -r vantrel-notepad >/dev/null || fail "dpkg -r failed"
while read -r path; do
  [ ! -e "$path" ] || fail "dpkg -r left $path"
done <<<"$installed"
[ "$(cat "$note")" = 便笺 ] && [ -f "$user_prefix/system.reg" ] || fail "dpkg -r touched the user's prefix"
echo "notepad deb: dpkg -r removes the package's files and keeps the user's prefix"
