# The one home of the editor's Wine prefix, sourced by scripts/wine-env.sh (the project's own
# prefix for tests and benchmarks) and by the vantrel-notepad launcher (a prefix per user).
#   vantrel_prefix PREFIX SETTINGS FONT   make the Wine prefix PREFIX, or bring one made from
#                          other settings up to date in place: the editor's font FONT (made by
#                          make_font.py) in its Fonts folder, and the registry settings of the
#                          UTF-8 .reg file SETTINGS; exports WINEPREFIX
# What a prefix holds is recorded in PREFIX/.vantrel-ready; a prefix that already holds these
# settings and this font is left alone and costs nothing. A prefix is never removed: the user's notes may be
# in it. Each failed step is one line on stderr, naming $vantrel_prefix_caller, and status 1.

vantrel_prefix_caller=${vantrel_prefix_caller:-vantrel-prefix}

export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
# No Mono or Gecko installer: neither can be downloaded here and the editor needs neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="

_vantrel_prefix_fail() {
  echo "$vantrel_prefix_caller: $*" >&2
  return 1
}

vantrel_prefix() {
  local prefix=$1 settings=$2 font=$3 version
  export WINEPREFIX=$prefix
  [ -r "$settings" ] && [ -r "$font" ] ||
    _vantrel_prefix_fail "cannot read the Wine settings $settings or the font $font" || return 1
  version=$(cat "$settings" "$font" | sha256sum | cut -d' ' -f1)
  [ "$(cat "$prefix/.vantrel-ready" 2>/dev/null)" = "$version" ] && return 0
  mkdir -p "$prefix" || _vantrel_prefix_fail "cannot make the folder $prefix" || return 1
  if [ ! -f "$prefix/system.reg" ]; then
    echo "$vantrel_prefix_caller: making the Wine prefix $prefix" >&2
    wineboot -i >/dev/null 2>&1 && wineserver -w && [ -f "$prefix/system.reg" ] ||
      _vantrel_prefix_fail "Wine could not make the prefix $prefix (wineboot failed)" || return 1
  fi
  cp "$font" "$prefix/drive_c/windows/Fonts/vantrel-hei.ttf" ||
    _vantrel_prefix_fail "cannot copy the font $font into $prefix" || return 1
  _vantrel_prefix_import "$prefix" "$settings" || return 1
  echo "$version" >"$prefix/.vantrel-ready" ||
    _vantrel_prefix_fail "cannot write $prefix/.vantrel-ready" || return 1
}

# regedit wants UTF-16 for the Chinese font names. Importing again overwrites each value the
# settings name, so this also brings an older prefix up to date. Wine's regedit says nothing
# and returns 0 whatever happens, so the registry files are read back once the server has
# written them.
_vantrel_prefix_import() {
  local prefix=$1 settings=$2 reg="$1/vantrel-settings.reg"
  { printf '\xff\xfe' && iconv -f UTF-8 -t UTF-16LE "$settings"; } >"$reg" 2>/dev/null ||
    _vantrel_prefix_fail "cannot convert $settings to UTF-16" || return 1
  wine regedit /S "$reg" >/dev/null 2>&1 && wineserver -w ||
    _vantrel_prefix_fail "Wine's regedit did not run in $prefix" || return 1
  rm -f "$reg"
  _vantrel_prefix_has_keys "$prefix" "$settings"
}

# Every key the settings name is in the prefix's registry: HKEY_CURRENT_USER's in user.reg,
# HKEY_LOCAL_MACHINE's in system.reg, each written "[Software\\Wine\\...]".
_vantrel_prefix_has_keys() {
  local prefix=$1 settings=$2 line file
  while IFS= read -r line; do
    [[ $line =~ ^\[(HKEY_CURRENT_USER|HKEY_LOCAL_MACHINE)\\(.*)\]$'\r'?$ ]] || continue
    file=user.reg
    [ "${BASH_REMATCH[1]}" = HKEY_CURRENT_USER ] || file=system.reg
    grep -q -i -F "[${BASH_REMATCH[2]//\\/\\\\}]" "$prefix/$file" ||
      _vantrel_prefix_fail "regedit did not import [${BASH_REMATCH[1]}\\${BASH_REMATCH[2]}] into $prefix" ||
      return 1
  done <"$settings"
}
