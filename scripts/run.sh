#!/usr/bin/env bash
# Builds a Release build of norvaldi and starts it with the given files.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages "building norvaldi" "${NORVALDI_PACKAGES[@]}"
configure_and_build release >&2
exec "$NORVALDI_ROOT/build/release/src/app/norvaldi" "$@"
