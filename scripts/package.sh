#!/usr/bin/env bash
# Installs what is missing, builds in Release and makes the Debian package:
# build/rechtecke_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --web
bash scripts/build.sh build
(cd build && cpack -G DEB)
