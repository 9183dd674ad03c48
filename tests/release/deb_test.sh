#!/usr/bin/env bash
# The Debian package installs, works and goes away again: dpkg -i; the tool's --version; the man
# page found by man, rendered without warnings and naming every option of --help; the bash
# completion completing commands and options; a seal and unseal round trip; dpkg -r removes
# every file; lintian reports no error or warning.
# usage: deb_test.sh DIST_DIR VERSION   (as root: it installs the package on this machine)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
dist=$1 version=$2
need dpkg dpkg-deb man lintian
[ "$(id -u)" -eq 0 ] || fail "needs root, to install the package"
deb="$dist/vantrel-seal_${version}_amd64.deb"
[ -f "$deb" ] || fail "$deb is missing"
completion=/usr/share/bash-completion/completions/vantrel-seal
dpkg-query -W -f='${Status}' vantrel-seal 2>/dev/null | grep -q 'installed' &&
  fail "a vantrel-seal package is already installed; remove it (dpkg -r vantrel-seal) first"

scratch=$(mktemp -d)
cleanup() {
  dpkg -r vantrel-seal >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian:"$'\n'"$lintian_out"
echo "deb: lintian reports no error or warning"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version)"
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
[ "$(command -v vantrel-seal)" = /usr/bin/vantrel-seal ] || fail "vantrel-seal is not on the PATH"
[ "$(vantrel-seal --version)" = "vantrel-seal $version" ] || fail "--version says $(vantrel-seal --version)"

page=$(man -w vantrel-seal) || fail "man -w finds no page"
[ "$page" = /usr/share/man/man1/vantrel-seal.1.gz ] || fail "man -w gives $page"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "the man page renders with warnings:"$'\n'"$warnings"
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
for section in SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' EXAMPLES SECURITY; do
  grep -q "^$section" <<<"$text" || fail "the man page has no $section section"
done
options=$(vantrel-seal --help | grep -o -E '(^|[ ,\[|])--?[a-z][a-z-]*' | sed 's/^[ ,\[|]//' | sort -u)
[ -n "$options" ] || fail "found no options in --help"
for option in $options; do
  grep -q -e "$option\b" <<<"$text" || fail "the man page does not mention $option"
done
for status in 0 1 2 3 4; do
  grep -q -E "^ +$status\b" <<<"$text" || fail "the man page does not explain exit status $status"
done
echo "deb: --version, man -w; the man page has every option of --help:" $options

[ -f "$completion" ] || fail "no bash completion at $completion"
# Completes the words given, the last one being typed; prints the candidates, sorted.
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _vantrel_seal vantrel-seal "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
           printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$@"
}
[ "$(complete_words vantrel-seal un)" = unseal ] || fail "completion of 'un' gives $(complete_words vantrel-seal un)"
[ "$(complete_words vantrel-seal seal --password-)" = $'--password-env\n--password-file' ] ||
  fail "completion of 'seal --password-' gives $(complete_words vantrel-seal seal --password-)"
offered=$(complete_words vantrel-seal seal -; complete_words vantrel-seal recover -)
for option in $options; do
  case $option in --version) continue ;; esac
  grep -q -x -e "$option" <<<"$offered" || fail "completion does not offer $option"
done
echo "deb: the bash completion completes commands and every option"

cd "$scratch"
printf '便笺 note\n' >plain
VANTREL_PW='密码123' vantrel-seal seal --password-env VANTREL_PW -o sealed plain ||
  fail "the installed tool could not seal"
VANTREL_PW='密码123' vantrel-seal unseal --password-env VANTREL_PW -o back sealed ||
  fail "the installed tool could not unseal"
cmp -s plain back || fail "the round trip changed the text"

dpkg -r vantrel-seal >/dev/null || fail "dpkg -r failed"
for path in /usr/bin/vantrel-seal "$page" "$completion" /usr/share/doc/vantrel-seal; do
  [ ! -e "$path" ] || fail "dpkg -r left $path"
done
echo "deb: dpkg -i, the round trip and dpkg -r as expected"
