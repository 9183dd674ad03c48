#!/usr/bin/env bash
# The installer under Wine, run as an unprivileged user with a prefix of its own, as a user
# would: silent install; the files, the Start-menu shortcut and every value of the uninstall
# entry; the installed editor starts from the shortcut; installing again into another folder
# moves the install and leaves one entry; installing over it upgrades in place and keeps the
# user's file; silent uninstall leaves nothing of ours but that file.
# usage: installer_test.sh DIST_DIR VERSION   (as root, with a display in DISPLAY)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
dist=$1 version=$2
need setpriv wine wineserver xwininfo iconv unzip strings
[ "$(id -u)" -eq 0 ] || fail "needs root, to run Wine as another user"
[ -n "${DISPLAY:-}" ] || fail "no display (scripts/wine-env.sh)"
setup="$dist/VantrelNotepad-$version-win64-setup.exe"
zip="$dist/VantrelNotepad-$version-win64-portable.zip"
[ -f "$setup" ] && [ -f "$zip" ] || fail "the installer or the zip is missing in $dist"
[ "$(version_value "$setup" ProductVersion)" = "$version" ] ||
  fail "the installer's ProductVersion is $(version_value "$setup" ProductVersion), expected $version"

uid=65534
scratch=$(mktemp -d)
chmod 755 "$scratch"
mkdir "$scratch/home"
cp "$setup" "$scratch/setup.exe"
unzip -q "$zip" -d "$scratch/expected"
chown -R "$uid:$uid" "$scratch"
as_user() {
  setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env HOME="$scratch/home" WINEPREFIX="$scratch/prefix" "$@"
}
cleanup() {
  as_user wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "installer: making a Wine prefix for uid $uid"
as_user wineboot -i >/dev/null 2>&1 || true
as_user wineserver -w
[ -f "$scratch/prefix/system.reg" ] || fail "the Wine prefix was not made"
drive_c="$scratch/prefix/drive_c"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vantrel加密记事本.lnk"
uninstall_root='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$uninstall_root\\VantrelNotepad"

# A registry key as UTF-8 text, one value a line, sorted; nothing when the key is missing.
registry() {
  local out="$scratch/export.reg"
  rm -f "$out"
  as_user wine regedit /E "Z:$out" "$1" >/dev/null 2>&1 || true
  [ -f "$out" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$out" | tr -d '\r' | grep -v '^Windows Registry Editor' | grep -v '^$' |
    LC_ALL=C sort
}

hex() {
  od -An -v -tx1 | tr -d ' \n'
}

entry_gone() {
  [ -z "$(registry "$key")" ]
}

install() {
  as_user wine "$scratch/setup.exe" /S "$@" || fail "the installer ended with status $? ($*)"
}

# The install in $1 (a Unix path) and $2 (the same as Windows sees it) is complete and
# registered, with its files, its shortcut and every value of its uninstall entry.
check_installed() {
  local dir=$1 windows_dir=$2 name size kib=0
  local files
  files=$(cd "$dir" && ls -A | LC_ALL=C sort | grep -v -x -F -f <(printf '%s\n' "${user_files[@]}") || true)
  [ "$files" = $'uninstall.exe\nvantrel-notepad.exe\nvantrel-seal.exe\n使用说明.html' ] ||
    fail "$dir holds:"$'\n'"$files"
  for name in vantrel-notepad.exe vantrel-seal.exe 使用说明.html; do
    cmp -s "$dir/$name" "$scratch/expected/$name" || fail "$name differs from the zip's"
  done
  for name in uninstall.exe vantrel-notepad.exe vantrel-seal.exe 使用说明.html; do
    size=$(stat -c %s "$dir/$name")
    kib=$((kib + (size + 1023) / 1024))
  done
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  # The link holds its target's path in UTF-16.
  local target="$windows_dir\\vantrel-notepad.exe"
  [[ $(hex <"$shortcut") == *$(printf %s "$target" | iconv -t UTF-16LE | hex)* ]] ||
    fail "the shortcut does not point at $target"

  local escaped=${windows_dir//\\/\\\\}
  local expected
  expected=$(LC_ALL=C sort <<REG
[$key]
"DisplayName"="Vantrel加密记事本"
"DisplayVersion"="$version"
"Publisher"="Vantrel工作室"
"DisplayIcon"="$escaped\\\\vantrel-notepad.exe,0"
"InstallLocation"="$escaped"
"UninstallString"="\\"$escaped\\\\uninstall.exe\\""
"QuietUninstallString"="\\"$escaped\\\\uninstall.exe\\" /S"
"EstimatedSize"=dword:$(printf %08x "$kib")
"NoModify"=dword:00000001
"NoRepair"=dword:00000001
REG
)
  local actual
  actual=$(registry "$key")
  [ "$actual" = "$expected" ] ||
    fail "the uninstall entry is"$'\n'"$actual"$'\n'"expected"$'\n'"$expected"
  local entries
  entries=$(registry "$uninstall_root" | grep -c -F '"DisplayName"="Vantrel加密记事本"' || true)
  [ "$entries" -eq 1 ] || fail "$entries uninstall entries of ours, expected one"
}

user_files=()
default_dir="$drive_c/Program Files/Vantrel Notepad"
install
check_installed "$default_dir" 'C:\Program Files\Vantrel Notepad'
echo "installer: installed silently; files, shortcut and uninstall entry as expected"

[ -z "$(editor_window)" ] || fail "an editor window is already open"
as_user wine start "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vantrel加密记事本.lnk"
wait_for_editor_window
as_user wine taskkill /f /im vantrel-notepad.exe >/dev/null 2>&1 || true
wait_until no_editor_window
echo "installer: the installed editor started from its shortcut"

other_dir="$drive_c/Vantrel记事本"
install '/D=C:\Vantrel记事本'
[ ! -e "$default_dir" ] || fail "installing elsewhere left the earlier install behind: $(ls -A "$default_dir")"
check_installed "$other_dir" 'C:\Vantrel记事本'
echo "installer: installing into another folder moved the install; one entry"

user_files=(我的笔记.txt)
echo "用户自己的笔记" >"$other_dir/我的笔记.txt"
chown "$uid:$uid" "$other_dir/我的笔记.txt"
install '/D=C:\Vantrel记事本'
check_installed "$other_dir" 'C:\Vantrel记事本'
[ -f "$other_dir/我的笔记.txt" ] || fail "the upgrade removed the user's file"
echo "installer: installing over the install upgraded it in place and kept the user's file"

quiet=$(registry "$key" | sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p')
[ "$quiet" = '\"C:\\Vantrel记事本\\uninstall.exe\" /S' ] || fail "QuietUninstallString is $quiet"
as_user wine 'C:\Vantrel记事本\uninstall.exe' /S || fail "the uninstaller ended with status $?"
# The uninstaller runs on from a copy of itself in the temporary folder.
wait_until test ! -e "$other_dir/uninstall.exe"
wait_until entry_gone
left=$(ls -A "$other_dir")
[ "$left" = 我的笔记.txt ] || fail "after uninstalling, the folder holds: $left"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
[ -z "$(registry "$uninstall_root" | grep -F Vantrel || true)" ] || fail "an uninstall entry is left"
echo "installer: silent uninstall removed every file, the shortcut and the entry, and kept the user's file"
