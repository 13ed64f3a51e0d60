#!/usr/bin/env bash
# Builds and runs every test: all of them (windows under Qt's offscreen platform), then the
# tests without windows again under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# short run of each fuzz target, and last the Debian package: built, installed, run and removed.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages "${NORVALDI_PACKAGES[@]}" "${NORVALDI_TEST_PACKAGES[@]}"
jobs=$(nproc)

configure_and_build "$NORVALDI_ROOT/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALDI_GUI=ON \
  -DNORVALDI_TESTS=ON -DNORVALDI_BENCH=ON -DNORVALDI_SANITIZE=OFF -DNORVALDI_FUZZ=OFF
QT_QPA_PLATFORM=offscreen ctest --test-dir "$NORVALDI_ROOT/build/test" --output-on-failure -j "$jobs"

configure_and_build "$NORVALDI_ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DNORVALDI_GUI=OFF \
  -DNORVALDI_SANITIZE=ON -DNORVALDI_TESTS=ON -DNORVALDI_BENCH=OFF -DNORVALDI_FUZZ=OFF
ctest --test-dir "$NORVALDI_ROOT/build/asan" --output-on-failure -j "$jobs"

"$NORVALDI_ROOT/scripts/fuzz.sh" "${NORVALDI_FUZZ_SECONDS:-30}"

"$NORVALDI_ROOT/scripts/package-check.sh"
