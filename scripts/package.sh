#!/usr/bin/env bash
# Installs what is missing (emscripten too, so that the rechtecke package
# carries the page), builds in Release and makes the two Debian packages:
# build/rechtecke-tools_<version>_<arch>.deb and build/rechtecke_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --web
bash scripts/build.sh build
(cd build && cpack -G DEB)
