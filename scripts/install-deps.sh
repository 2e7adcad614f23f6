#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: when everything is present it only checks and returns.
#   install-deps.sh         what the programs need to build and run
#   install-deps.sh --web   and what the page needs: emscripten to build it,
#                           Chromium, Node.js and tests/web's pinned npm
#                           packages to test it
#   install-deps.sh --tune  and irace (r-cran-irace, with R), which tunes an
#                           algorithm's parameters (examples/irace)
# The two flags may be given together.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang clang-tidy clang-format
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  fonts-wine
  xvfb xdotool x11-utils imagemagick libx11-dev time
  libclang-rt-14-dev
  libcli11-dev libboost-math-dev libpagmo-dev parallel
  weston qt6-wayland poppler-utils
  slurm-wlm munge openssh-server openssh-client rsync
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev qt6-translations-l10n
  at-spi2-core python3-pyatspi dbus python3-scipy
  help2man lintian desktop-file-utils appstream dpkg-dev man-db
)
web=no
for flag in "$@"; do
  case "$flag" in
    --web)
      web=yes
      packages+=(emscripten nodejs chromium firefox-esr)
      # A Node.js from elsewhere brings its own npm.
      if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi
      ;;
    --tune) packages+=(r-cran-irace) ;;
    *)
      echo "install-deps: unknown option '$flag' (--web, --tune)" >&2
      exit 2
      ;;
  esac
done

# tests/web's npm packages, exactly as its lockfile pins them; no browser is
# downloaded (the tests drive Debian's Chromium).
web_packages() {
  [ "$web" = yes ] || return 0
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
  if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"; then
    echo "install-deps: npm ci in tests/web" >&2
    (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    cp "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  web_packages
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "install-deps: not root and no sudo; install these packages: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
web_packages
