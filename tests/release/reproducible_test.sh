#!/usr/bin/env bash
# A second release build of the same sources, in another folder, with another umask, time zone
# and locale, gives byte-identical release files.
# usage: reproducible_test.sh SOURCE_DIR DIST_DIR SCRATCH_BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source_dir=$1 dist=$2 again=$3
need cmake cmp
[ -f "$dist/SHA256SUMS" ] || fail "no release files in $dist (build the release preset first)"

# Every CPU for the build: the shell of a Wine session keeps to one (wine_one_cpu).
all_cpus=()
command -v taskset >/dev/null && all_cpus=(taskset -c "0-$(($(nproc --all) - 1))")

rm -rf "$again"
(
  umask 077
  export TZ=Asia/Shanghai LC_ALL=C
  cmake -S "$source_dir" --preset release -B "$again" -D "VANTREL_DIST_DIR=$again/dist" >/dev/null
  "${all_cpus[@]}" cmake --build "$again" -j2 >"$again.log" 2>&1
) || fail "the second build failed; see $again.log"

files=(SHA256SUMS $(cut -d' ' -f3 "$dist/SHA256SUMS"))
[ ${#files[@]} -eq 5 ] || fail "SHA256SUMS names ${#files[@]} files: ${files[*]}"
different=()
for name in "${files[@]}"; do
  cmp -s "$dist/$name" "$again/dist/$name" || different+=("$name")
done
[ ${#different[@]} -eq 0 ] || fail "these differ between the two builds: ${different[*]}"
echo "reproducible: byte-identical: ${files[*]}"
rm -rf "$again" "$again.log"
