#!/usr/bin/env bash
# The portable zip holds exactly the two programs and the user guide, and the editor starts
# from the folder it was unzipped into, whose path has spaces and Chinese characters.
# usage: portable_test.sh DIST_DIR VERSION   (under Wine: WINEPREFIX and DISPLAY set)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
dist=$1 version=$2
need unzip wine xwininfo strings
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || fail "no Wine session (scripts/wine-env.sh)"
zip="$dist/VantrelNotepad-$version-win64-portable.zip"
[ -f "$zip" ] || fail "$zip is missing"

expected=$'vantrel-notepad.exe\nvantrel-seal.exe\n使用说明.html'
listed=$(unzip -Z1 "$zip")
[ "$listed" = "$expected" ] || fail "the zip holds:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected"
unzip -tq "$zip" >/dev/null || fail "the zip does not test as sound"

scratch=$(mktemp -d)
editor=""
cleanup() {
  if [ -n "$editor" ]; then
    kill "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
    wait_until no_editor_window
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
folder="$scratch/便携 Vantrel 记事本"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
[ -f "$folder/使用说明.html" ] || fail "the guide's Chinese name did not survive unzipping"

# The project version reached the editor's version resource and its manifest.
exe="$folder/vantrel-notepad.exe"
for name in FileVersion ProductVersion; do
  [ "$(version_value "$exe" "$name")" = "$version.0" ] ||
    fail "the editor's $name is $(version_value "$exe" "$name"), expected $version.0"
done
grep -a -q -F "name=\"Vantrel.Notepad\" version=\"$version.0\"" "$exe" ||
  fail "the editor's manifest does not name version $version.0"

[ -z "$(editor_window)" ] || fail "an editor window is already open"
wine "$folder/vantrel-notepad.exe" &
editor=$!
wait_for_editor_window
kill -0 "$editor" 2>/dev/null || fail "the editor ended after showing its window"
echo "portable: the zip holds the three files of version $version; the unzipped editor shows its window"
