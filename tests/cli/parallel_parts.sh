#!/usr/bin/env bash
# recover's --part K/N under GNU parallel, as the README spreads a search: three files whose
# passwords are the mask's first, a middle and its last candidate, each searched in seven parts.
# Every password must come out exactly once, the first from part 1 and the last from part 7, and
# every other job must end with status 1 and say so. Usage: parallel_parts.sh TOOL
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v parallel >/dev/null || fail "GNU parallel is not installed (scripts/install-deps.sh)"

printf '周五的会改到下午三点\n' >note.txt
for password in aa0 mq4 zz9; do
  printf '%s' "$password" >pw.txt
  "$tool" seal --password-file pw.txt -o "$password.sealed" note.txt
done

status=0
parallel --will-cite --tag "$tool" recover --mask '?l?l?d' --part {1}/7 --quiet {2} \
  ::: 1 2 3 4 5 6 7 ::: aa0.sealed mq4.sealed zz9.sealed >found.txt 2>errors.txt || status=$?
[ "$status" -eq 18 ] || fail "expected 18 jobs to find nothing, parallel says $status failed"
[ "$(grep -c '没有找到能打开' errors.txt)" -eq 18 ] && ! grep -v '没有找到能打开' errors.txt ||
  fail "the parts that found nothing did not each say so, alone: $(cat errors.txt)"
sort found.txt >sorted.txt
for password in aa0 mq4 zz9; do
  [ "$(grep -c " $password.sealed"$'\t'"$password"'$' sorted.txt)" -eq 1 ] ||
    fail "$password was not found exactly once: $(cat sorted.txt)"
done
[ "$(wc -l <found.txt)" -eq 3 ] || fail "more than three lines: $(cat found.txt)"
grep -qx $'1 aa0.sealed\taa0' found.txt || fail "the first candidate was not in part 1"
grep -qx $'7 zz9.sealed\tzz9' found.txt || fail "the last candidate was not in part 7"
echo "ok"
