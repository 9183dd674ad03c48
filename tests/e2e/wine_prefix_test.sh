#!/usr/bin/env bash
# packaging/wine/prefix.sh on a prefix made from other settings: a step that fails (settings
# that are not UTF-8, settings regedit does not import) stops it with one line on stderr and
# leaves the prefix's record of its settings alone, so the next start tries again; good settings
# update the prefix in place and keep the user's files.
# usage: wine_prefix_test.sh   (under Wine: WINEPREFIX is a prefix wine_up made)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../packaging/wine/prefix.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -f "${WINEPREFIX:-}/.vantrel-ready" ] || fail "no prefix of wine_up in WINEPREFIX (scripts/wine-env.sh)"
scratch=$(mktemp -d)
prefix=$scratch/prefix
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# A copy that costs no space: Wine replaces a registry file by renaming a new one over it, and
# the registry is all these cases change; the three registry files are copied for real anyway.
cp -al "$WINEPREFIX" "$prefix"
for name in system.reg user.reg userdef.reg; do
  cp --remove-destination "$WINEPREFIX/$name" "$prefix/$name"
done
stamp=$(cat "$prefix/.vantrel-ready")
font=$(dirname "$WINEPREFIX")/vantrel-hei.ttf  # wine_up's
printf '便笺' >"$prefix/drive_c/note.txt"
settings=$scratch/settings.reg
key='HKEY_CURRENT_USER\Software\Vantrel\Test'

# Runs vantrel_prefix on the copy; it must fail with one line naming $1, the record unchanged.
expect_failure() {
  local expected=$1 err status=0
  err=$(vantrel_prefix_caller=test vantrel_prefix "$prefix" "$settings" "$font" 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "status $status, expected 1 ($expected)"
  [ "$(wc -l <<<"$err")" -eq 1 ] && [[ $err == "test: "*"$expected"* ]] ||
    fail "stderr is not one line with '$expected':"$'\n'"$err"
  [ "$(cat "$prefix/.vantrel-ready")" = "$stamp" ] || fail "a failed update changed the record"
}

{ cat "$here/../../packaging/wine/prefix.reg"; printf '\n[%s]\n"Name"="\xff"\n' "$key"; } >"$settings"
expect_failure "cannot convert"
{ echo 'Not a registry file'; printf '[%s]\n"Name"="1"\n' "$key"; } >"$settings"
expect_failure "did not import [$key]"
echo "wine prefix: settings that are not UTF-8 or not imported stop with one line; record kept"

{ cat "$here/../../packaging/wine/prefix.reg"; printf '\n[%s]\n"Name"="值"\n' "$key"; } >"$settings"
vantrel_prefix_caller=test vantrel_prefix "$prefix" "$settings" "$font" || fail "the update failed"
grep -q -F '[Software\\Vantrel\\Test]' "$prefix/user.reg" || fail "the new key is not in user.reg"
[ "$(cat "$prefix/.vantrel-ready")" = "$(cat "$settings" "$font" | sha256sum | cut -d' ' -f1)" ] ||
  fail "the record does not name the new settings"
[ "$(cat "$prefix/drive_c/note.txt")" = 便笺 ] || fail "the update lost the user's file"
echo "wine prefix: new settings are imported in place; the user's file kept"
