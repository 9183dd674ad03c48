#!/usr/bin/env bash
# The key search against the public anchor for DES key search on a CPU: the bitsliced DES of
# John the Ripper 1.9.0, built from Debian's source package for the widest vector this CPU has,
# measured in turns with build/native/bench/recover_bench in the same run.
#
# John's figure is its traditional-crypt benchmark ("Many salts"), 25 DES encryptions a
# candidate, so DES/s = c/s x 25; one process for one core, two at once for two cores. Ours is
# recover_bench's widest path, one core and all cores: keys in any order (transposed into the
# lanes, as for masks and word lists) and --all-keys (spread batches, made in the lanes). Each
# round prints its ratios; the last lines take each column's best round.
# Usage: bench/against-john.sh [ROUNDS]   (default 3; about 40 s a round). Needs the network to
# deb.debian.org, for the source package only; it is built under build/john.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-3}

cmake --preset native >/dev/null
cmake --build build/native -j2 --target recover_bench >/dev/null

john=$root/build/john
pool=http://deb.debian.org/debian/pool/main/j/john
mkdir -p "$john"
if [ ! -x "$john/john-1.9.0/run/john" ]; then
  (
    cd "$john"
    curl -sSf -O "$pool/john_1.9.0-2.dsc"
    curl -sSf -O "$pool/john_1.9.0.orig.tar.xz"
    # The source package's own checksum, from its description.
    want=$(awk '/^Checksums-Sha256:/{f=1;next} f&&/orig.tar.xz/{print $1; exit}' john_1.9.0-2.dsc)
    echo "$want  john_1.9.0.orig.tar.xz" | sha256sum -c --quiet
    tar xf john_1.9.0.orig.tar.xz
    flags=$(grep -m1 '^flags' /proc/cpuinfo)
    target=linux-x86-64
    if [[ $flags == *avx512f* ]]; then target=linux-x86-64-avx512
    elif [[ $flags == *avx2* ]]; then target=linux-x86-64-avx2
    fi
    make -s -C john-1.9.0/src clean "$target" >build.log 2>&1
  )
fi
run=$john/john-1.9.0/run

# DES a second of one John process: its "Many salts" c/s times 25.
john_rate() {
  "$run/john" --test=3 --format=descrypt 2>/dev/null |
    awk '/Many salts/ { v = $3; sub(/K$/, "", v); print v * 1000 * 25 }'
}

# Each round's figures, for the best of every column at the end.
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

for round in $(seq "$rounds"); do
  one=$(john_rate)
  two=$( { john_rate & john_rate & wait; } | awk '{ s += $1 } END { print s }')
  read -r path ours oursAll spread spreadAll < <(build/native/bench/recover_bench 2>/dev/null | awk '
    $1 != "mask" && $1 != "all-keys" && / all cores / { path = $1; all = $4 }
    $1 == "all-keys" && $2 == "all" { spreadAll = $4 }
    $1 == "all-keys" && $3 ~ /^[0-9.]+$/ { spread[$2] = $3 }
    $2 ~ /^[0-9.]+$/ && $3 == "M" { rate[$1] = $2 }
    END { print path, rate[path], all, spread[path], spreadAll }')
  awk -v r="$round" -v p="$path" -v o="$ours" -v oa="$oursAll" -v s="$spread" -v sa="$spreadAll" \
      -v j="$one" -v ja="$two" 'BEGIN {
    printf "round %d: John %.0f M DES/s one core, %.0f M two\n", r, j / 1e6, ja / 1e6
    printf "  ours (%s), keys in any order: %.0f M keys/s one core, %.0f M all; ratio %.2fx one core, %.2fx all\n",
      p, o, oa, o * 1e6 / j, oa * 1e6 / ja
    printf "  ours (%s), --all-keys:        %.0f M keys/s one core, %.0f M all; ratio %.2fx one core, %.2fx all\n",
      p, s, sa, s * 1e6 / j, sa * 1e6 / ja }'
  echo "$one $two $ours $oursAll $spread $spreadAll" >>"$figures"
done
# Load on a shared machine only ever slows a program down, so each program's best round is the
# nearest to what it does alone; the rounds came in turns, so every column had the same chances.
awk '{ for (i = 1; i <= NF; ++i) if ($i > best[i]) best[i] = $i }
  END {
    printf "best rounds: John %.0f M one core, %.0f M two; ours any order %.0f M, %.0f M; --all-keys %.0f M, %.0f M\n",
      best[1] / 1e6, best[2] / 1e6, best[3], best[4], best[5], best[6]
    printf "  ratios of the best: any order %.2fx one core, %.2fx all; --all-keys %.2fx one core, %.2fx all\n",
      best[3] * 1e6 / best[1], best[4] * 1e6 / best[2], best[5] * 1e6 / best[1], best[6] * 1e6 / best[2]
  }' "$figures"
echo "goal: at least 1.1x on one core and on all"
