#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the
# Release build with all tests (unit, the tools' command lines, window,
# charts, end to end, AT-SPI and the input storm in Xvfb, the Debian
# package) and, before it, the formatting check and, after, clang-tidy over
# the sources; then a build with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer that runs them again, all but
# the pixel comparison in Xvfb; any sanitizer report fails the run. Last, the
# libFuzzer targets of the file and list readers, 30 s each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --web --tune

bash scripts/format.sh --check
bash scripts/build.sh build
bash scripts/tidy.sh build
(cd build && ctest --output-on-failure --timeout 900)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
bash scripts/build.sh build-asan -DRECHTECKE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd build-asan && ctest --output-on-failure --timeout 900 --label-exclude 'pixels|package')

bash scripts/fuzz.sh build-fuzz 30
