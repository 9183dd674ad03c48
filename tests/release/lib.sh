# Sourced by the release tests: failing loudly, and waiting for the editor's window.

# editor_window, beside the Wine session the tests run in.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"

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
