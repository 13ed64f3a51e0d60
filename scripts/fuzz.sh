#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while (seconds, default 30) on its
# seed corpus.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages "fuzzing norvaldi" "${NORVALDI_PACKAGES[@]}" "${NORVALDI_TEST_PACKAGES[@]}"
seconds=${1:-30}
build="$NORVALDI_ROOT/build/fuzz"
configure_and_build fuzz
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  cp -n "$NORVALDI_ROOT"/fuzz/seeds/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 "$corpus"
done
