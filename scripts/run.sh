#!/usr/bin/env bash
# Builds a Release build of norvaldi and starts it with the given files.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages "${NORVALDI_PACKAGES[@]}"
configure_and_build "$NORVALDI_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DNORVALDI_GUI=ON \
  -DNORVALDI_TESTS=OFF -DNORVALDI_BENCH=OFF -DNORVALDI_SANITIZE=OFF -DNORVALDI_FUZZ=OFF >&2
exec "$NORVALDI_ROOT/build/release/src/app/norvaldi" "$@"
