#!/usr/bin/env bash
# Runs every test: the native suite, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the sealing and command-line tests under ThreadSanitizer, a bounded
# fuzzing run, then the Windows build under Wine on a virtual display (unit, Win32 and end-to-end
# tests), then the release files in dist/ (the zip, the installer under Wine, the Debian package
# installed on this machine and removed again, and a second release build compared byte for
# byte). A missing Wine or Xvfb fails the run; nothing is skipped. VANTREL_FUZZ_SECONDS sets the
# time per fuzz target (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --workflow --preset native
cmake --workflow --preset native-asan
cmake --workflow --preset native-tsan
bash scripts/fuzz.sh "${VANTREL_FUZZ_SECONDS:-30}"

# Built with both CPUs before this shell keeps to one for Wine.
cmake --preset mingw
cmake --build --preset mingw
cmake --workflow --preset release
source scripts/wine-env.sh
trap wine_down EXIT
wine_one_cpu
VANTREL_OWN_DISPLAY=1 wine_up "$PWD/build/wine"
ctest --preset mingw
ctest --preset release
