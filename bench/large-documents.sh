#!/usr/bin/env bash
# Builds the editor and the end-to-end driver, then times Open, Encrypt, Decrypt and Save of
# large documents in the real editor under Wine, each against the edit control alone in the
# same run (tests/e2e/large_document_bench.cpp), and prints the ratios.
# Usage: bench/large-documents.sh [MiB,...]   (default 1,4,16; the whole run takes about
# 10 minutes, most of it Wine's edit control laying out the sealed text)
# Env: VANTREL_BENCH_REPEAT=3 runs of each repeatable step.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
build=$root/build/mingw
cmake --preset mingw >/dev/null
cmake --build "$build" -j2 --target vantrel-notepad vantrel-e2e-driver
source scripts/wine-env.sh
trap wine_down EXIT
wine_one_cpu
VANTREL_OWN_DISPLAY=1 wine_up "$root/build/wine"
VANTREL_BENCH_MIB=${1:-1,4,16} ctest --test-dir "$build" -R '^e2e_bench_large_documents$' -V
