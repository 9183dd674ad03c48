#!/usr/bin/env bash
# Builds the editor and the end-to-end driver, then runs the end-to-end scenarios under Wine on
# a display and in a prefix of their own:  tests/e2e/run.sh [BUILD_DIR] [ctest args...]
# The ctest arguments default to -L e2e; -L soak -V runs the long soak (about 40 minutes).
set -euo pipefail
build=${1:-}
shift || true
[ -z "$build" ] || build=$(realpath -m "$build")  # Wine wants an absolute prefix path
cd "$(dirname "$0")/../.."
build=${build:-$PWD/build/e2e-mingw}
cmake --preset mingw -B "$build" >/dev/null
cmake --build "$build" -j2 --target vantrel-notepad vantrel-e2e-driver
source scripts/wine-env.sh
trap wine_down EXIT
wine_one_cpu
VANTREL_OWN_DISPLAY=1 wine_up "$build-wine"
[ $# -gt 0 ] || set -- -L e2e
ctest --test-dir "$build" --output-on-failure "$@"
