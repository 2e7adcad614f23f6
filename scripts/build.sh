#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER [extra CMake arguments].
set -euo pipefail
cd "$(dirname "$0")/.."
folder="$1"
shift
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$folder" -j "$(nproc)"
