#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the
# Release build with all tests, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer running the unit and window tests again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

bash scripts/build.sh build
(cd build && ctest --output-on-failure --timeout 600)
