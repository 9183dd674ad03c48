#!/usr/bin/env bash
# vantrel-seal.exe under Wine: opens committed vectors (a Chinese password given as UTF-8
# included), seals to their exact bytes, round-trips through pipes, leaves no file behind after
# a refusal, and recovers a forgotten password from a small mask. Usage: wine_round_trip.sh
# TOOL.exe DATA_DIR
set -euo pipefail
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
run() { wine "$tool" "$@"; }

printf '密码123\r\n' >pw.txt
run unseal --password-file pw.txt -o out.txt "$data/chinese_crlf.sealed" || fail "unseal vector"
cmp -s out.txt "$data/chinese_crlf.payload" || fail "vector payload differs"

run seal --password-file pw.txt -o again.sealed "$data/chinese_crlf.payload" || fail "seal"
cmp -s again.sealed "$data/chinese_crlf.sealed" || fail "sealed bytes differ from the vector"

head -c 100000 /dev/urandom >random.bin
PW='秘密 key' run seal --password-env PW random.bin | PW='秘密 key' run unseal --password-env PW >back.bin \
  || fail "pipe round trip"
cmp -s random.bin back.bin || fail "pipe round trip differs"

# Longer than the tool reads ahead, so its length is not known: sealed through the spool to a
# pipe, and in place to a redirected file; unsealed from a pipe by the length in its first block.
head -c 9437189 /dev/urandom >large.bin
cat large.bin | PW='key' run seal --password-env PW | PW='key' run unseal --password-env PW >large.back \
  || fail "large pipe round trip"
cmp -s large.bin large.back || fail "large pipe round trip differs"
cat large.bin | PW='key' run seal --password-env PW >large.sealed || fail "seal to a redirected file"
PW='key' run seal --password-env PW large.bin | cmp -s - large.sealed \
  || fail "sealed in place differs from sealed by size"

# A name with no room left for the usual temporary suffix.
long=$(printf 'n%.0s' $(seq 250))
run seal --password-file pw.txt -o "$long" "$data/chinese_crlf.payload" || fail "long output name"
cmp -s "$long" "$data/chinese_crlf.sealed" || fail "sealed to a long name differs"

printf 'wrong\n' >wrong.txt
status=0
run unseal --password-file wrong.txt -o refused.txt "$data/chinese_crlf.sealed" 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "wrong password gave status $status"
[ ! -e refused.txt ] || fail "output left after a refusal"
ls | grep -q '\.tmp$' && fail "temporary file left behind"

status=0
run seal --password-file pw.txt -o out.txt random.bin 2>err.txt || status=$?
[ "$status" -eq 2 ] || fail "existing output without -f gave status $status"
cmp -s out.txt "$data/chinese_crlf.payload" || fail "existing output was changed"
# recover: a Chinese literal and a digit, on both threads; then a mask without the password.
printf '备忘：周五交稿\n' >note.txt
printf '密7' >forgotten.txt
run seal --password-file forgotten.txt -o note.sealed note.txt || fail "seal for recover"
found=$(run recover --mask '?1?d' -1 '密码' --threads 2 --quiet note.sealed) \
  || fail "recover did not find the password"
[ "$found" = '密7' ] || fail "recover printed '$found'"
status=0
run recover --mask '?d?d' --quiet note.sealed >none.txt 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "a mask without the password gave status $status"
[ ! -s none.txt ] || fail "recover printed a password it did not find"

# A word list with the Chinese word, a session kept in the user's local application data while
# the search runs and removed when it ends, and a session that does not exist.
printf 'alpha\r\n密7\r\n' >words.txt
found=$(run recover --wordlist words.txt --quiet note.sealed) || fail "the word list did not find it"
[ "$found" = '密7' ] || fail "the word list printed '$found'"
sessions="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/vantrel-seal"
found=$(run recover --mask '?1?d' -1 '密码' --session wine-test --quiet note.sealed) ||
  fail "recover with a session did not find the password"
[ "$found" = '密7' ] || fail "recover with a session printed '$found'"
[ -d "$sessions" ] || fail "no session folder in $sessions"
[ ! -e "$sessions/wine-test.session" ] || fail "the finished session was not removed"
status=0
run recover --restore no-such-session >/dev/null 2>err.txt || status=$?
[ "$status" -eq 2 ] || fail "restoring a missing session gave status $status"
echo "ok"
