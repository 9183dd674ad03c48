#!/usr/bin/env bash
# Whole-process speed of `vantrel-seal seal -o` on a 256 MiB file against two references on the
# same file in the same run: `openssl enc -des-ecb -nopad` (legacy provider, raw key; target: the
# tool at least 6x faster) and `cp` of the file then `sync` of the copy (target: the tool at most
# 2x its time). Each command runs RUNS times, alternating; the best wall time of each counts.
# The median of each is printed beside it, as the times of file writes vary from run to run.
# `-o` makes the tool flush its file to disk before renaming it into place, which openssl does
# not do; the ratio of a plain `> file` redirect (no flush) is printed beside it to show what
# that costs. The cp reference does to its file what the tool does to its output and no more:
# the previous copy goes (as the tool's rename drops its previous output), a new file of the
# same size is written beside the input, then `sync COPY FOLDER` fsyncs that file and its
# folder, as the tool fsyncs its file before the rename and the folder after it. A bare `sync`
# would also wait for whatever else the machine has left unwritten.
# Then the peak memory of seal and unseal through pipes of PIPE_MIB (1024) MiB, where the length
# is not known in advance (seal spools its sealed blocks in BENCH_DIR); the goal is under 64 MiB.
# Usage: bench/seal-cli.sh [path/to/vantrel-seal]
#   (env: RUNS=3, PIPE_MIB=1024, BENCH_DIR=a scratch folder with room for a sealed copy)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/native/tools/vantrel-seal}
runs=${RUNS:-3}
[ -x "$tool" ] || { echo "no tool at $tool (build the native preset first)" >&2; exit 2; }
command -v openssl >/dev/null || { echo "openssl is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (Debian package time)" >&2; exit 2; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/seal-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c $((256 << 20)) /dev/urandom >"$work/input"
printf 'bench password\n' >"$work/password"

ours=(
  "$tool" seal --password-file "$work/password" -f -o "$work/ours.sealed" "$work/input")
redirected() { "$tool" seal --password-file "$work/password" "$work/input" >"$work/plain.sealed"; }
copied() { rm -f "$work/copy" && cp "$work/input" "$work/copy" && sync "$work/copy" "$work"; }
theirs=(
  openssl enc -des-ecb -nopad -provider legacy -provider default -K 0123456789abcdef
  -in "$work/input" -out "$work/openssl.sealed")

seconds() {  # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

# Each command's wall times, one per run, in a file of its own.
for _ in $(seq "$runs"); do
  seconds "${ours[@]}" >>"$work/ours.times"
  seconds redirected >>"$work/redirected.times"
  seconds "${theirs[@]}" >>"$work/theirs.times"
  seconds copied >>"$work/copied.times"
done
[ "$(stat -c %s "$work/ours.sealed")" -eq $(((256 << 20) + 8)) ] || {
  echo "vantrel-seal wrote the wrong size" >&2
  exit 1
}
best() { sort -n "$work/$1.times" | head -n 1; }
median() { sort -n "$work/$1.times" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
best_ours=$(best ours)
best_redirected=$(best redirected)
best_theirs=$(best theirs)
best_copied=$(best copied)

quotient() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"NOT met\" }"; }  # of a condition
openssl_ratio=$(quotient "$best_theirs" "$best_ours")
copy_ratio=$(quotient "$best_ours" "$best_copied")
echo "input: 256 MiB, best of $runs (median in parentheses), $(nproc) cores"
echo "vantrel-seal seal -o FILE:         ${best_ours} s ($(median ours) s)"
echo "vantrel-seal seal > FILE:          ${best_redirected} s ($(median redirected) s;" \
  "ratio $(quotient "$best_theirs" "$best_redirected")x, no flush)"
echo "openssl enc -des-ecb -nopad:       ${best_theirs} s ($(median theirs) s)"
echo "cp FILE then sync:                 ${best_copied} s ($(median copied) s)"
echo "openssl / seal -o: ${openssl_ratio}x (target at least 6x: $(verdict "$openssl_ratio >= 6");" \
  "medians $(quotient "$(median theirs)" "$(median ours)")x)"
echo "seal -o / cp+sync: ${copy_ratio}x (target at most 2x: $(verdict "$copy_ratio <= 2");" \
  "medians $(quotient "$(median ours)" "$(median copied)")x)"

# Peak memory (maximum resident set) of each side of: zeros | seal | unseal | count.
pipe_mib=${PIPE_MIB:-1024}
start=$(date +%s%N)
count=$(head -c $((pipe_mib << 20)) /dev/zero |
  TMPDIR="$work" /usr/bin/time -f %M -o "$work/seal.kib" \
    "$tool" seal --password-file "$work/password" |
  /usr/bin/time -f %M -o "$work/unseal.kib" "$tool" unseal --password-file "$work/password" |
  wc -c)
end=$(date +%s%N)
[ "$count" -eq $((pipe_mib << 20)) ] || { echo "the pipe round trip gave $count bytes" >&2; exit 1; }
seal_mib=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/seal.kib")
unseal_mib=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/unseal.kib")
verdict=$(awk -v a="$seal_mib" -v b="$unseal_mib" 'BEGIN { print (a < 64 && b < 64) ? "met" : "NOT met" }')
echo "peak memory through ${pipe_mib} MiB pipes: seal ${seal_mib} MiB, unseal ${unseal_mib} MiB" \
  "(goal under 64 MiB: ${verdict}; $(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e9 }') s)"
