# Sourced by the release tests: failing loudly, and waiting for the editor's window.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null || fail "$command is not installed (scripts/install-deps.sh)"
  done
}

# The editor's main window, once it is mapped on the display: its X window id, or nothing.
editor_window() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null |
    awk '/"vantrel-notepad.exe" "vantrel-notepad.exe"/ && /Vantrel/ { print $1; exit }')
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  return 0
}

# A string of a Windows program's version resource: the UTF-16 string after its name.
version_value() {
  strings -el "$1" | grep -A1 -x -F "$2" | sed -n 2p
}

no_editor_window() {
  [ -z "$(editor_window)" ]
}

# Waits up to 60 s for the editor's window; fails if it does not come.
wait_for_editor_window() {
  local deadline=$((SECONDS + 60))
  until [ -n "$(editor_window)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the editor's window did not appear within 60 s"
    sleep 0.5
  done
}

# Waits up to 60 s for the command "$@" to succeed.
wait_until() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for: $*"
    sleep 0.5
  done
}
