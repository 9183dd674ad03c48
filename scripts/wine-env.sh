# Sourced by the run and test scripts: a virtual display and a Wine prefix of the project's own.
#   wine_one_cpu  keep this shell, and all it starts from now on, to one CPU (see below)
#   wine_up DIR   start Xvfb (unless a display is given), make, update or reuse the prefix
#                 DIR/prefix (packaging/wine/prefix.sh), start a persistent wineserver and warm
#                 it; exports DISPLAY and WINEPREFIX
#   wine_down     stop every Wine process of the prefix and the Xvfb this script started
#   editor_window the X window id of the editor's main window once it is shown, or nothing
# The prefix is made once (about 10 s), updated in place when packaging/wine/prefix.reg or the
# editor's font DIR/vantrel-hei.ttf (made by packaging/wine/make_font.py) changes, and reused;
# it never touches the user's own ~/.wine. Wine runs under the zh_CN.UTF-8 locale
# (made by install-deps.sh), so its own dialogs and buttons speak Chinese like the editor.
# Every step that fails stops wine_up with one line on stderr and status 1.

vantrel_prefix_caller=wine-env
source "$(dirname "${BASH_SOURCE[0]}")/../packaging/wine/prefix.sh"

_vantrel_xvfb_pid=""

_vantrel_start_xvfb() {
  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    _vantrel_xvfb_pid=$!
    local i
    for i in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$_vantrel_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$_vantrel_xvfb_pid" 2>/dev/null || true
    _vantrel_xvfb_pid=""
  done
  echo "wine-env: could not start Xvfb" >&2
  return 1
}

# Every Wine process asks the wineserver for nearly every window and drawing call and waits for
# its answer. When the two run on different CPUs each answer must wake the other CPU, which on a
# virtual machine costs far more than the call itself: laying out a long document in the edit
# box took ten times as long. Callers that time or test Wine call this themselves, after their
# builds: the shell, and the display, the server and every Wine process it starts afterwards,
# keep to the first CPU the shell may use.
wine_one_cpu() {
  command -v taskset >/dev/null || { echo "wine-env: taskset is not installed" >&2; return 1; }
  local cpus
  cpus=$(taskset -pc "$BASHPID") || { echo "wine-env: taskset cannot read this shell's CPUs" >&2; return 1; }
  cpus=${cpus##*: }
  taskset -pc "${cpus%%[-,]*}" "$BASHPID" >/dev/null ||
    { echo "wine-env: taskset cannot keep this shell to one CPU" >&2; return 1; }
}

# The editor's font for the prefix, made again when its maker changes.
_vantrel_font() {
  local font=$1 maker=$2
  [ "$font" -nt "$maker" ] && return 0
  "$maker" "$font" || { echo "wine-env: $maker could not make the font $font" >&2; return 1; }
}

wine_up() {
  local dir=$1
  local source_dir
  source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  command -v wine >/dev/null || { echo "wine-env: wine is not installed" >&2; return 1; }
  locale -a 2>/dev/null | grep -qx 'zh_CN.utf8' ||
    { echo "wine-env: the zh_CN.UTF-8 locale is missing (scripts/install-deps.sh makes it)" >&2; return 1; }
  export LC_ALL=zh_CN.UTF-8
  if [ -z "${DISPLAY:-}" ] || [ -n "${VANTREL_OWN_DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "wine-env: Xvfb is not installed" >&2; return 1; }
    _vantrel_start_xvfb || return 1
  fi
  mkdir -p "$dir" || { echo "wine-env: cannot make $dir" >&2; return 1; }
  _vantrel_font "$dir/vantrel-hei.ttf" "$source_dir/packaging/wine/make_font.py" || return 1
  vantrel_prefix "$dir/prefix" "$source_dir/packaging/wine/prefix.reg" "$dir/vantrel-hei.ttf" || return 1
  # A persistent server makes each later Wine start cost milliseconds instead of seconds.
  wineserver -k 2>/dev/null || true
  wineserver -p || { echo "wine-env: the wineserver of $WINEPREFIX did not start" >&2; return 1; }
  wine cmd /c exit >/dev/null 2>&1 || { echo "wine-env: Wine does not start in $WINEPREFIX" >&2; return 1; }
}

editor_window() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null |
    awk '/"vantrel-notepad.exe" "vantrel-notepad.exe"/ && /Vantrel/ { print $1; exit }')
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  return 0
}

wine_down() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
  fi
  if [ -n "$_vantrel_xvfb_pid" ]; then
    kill "$_vantrel_xvfb_pid" 2>/dev/null || true
    wait "$_vantrel_xvfb_pid" 2>/dev/null || true
    _vantrel_xvfb_pid=""
  fi
}
