#!/usr/bin/env bash
# Builds and runs every test: the layout and static checks of lint.sh, all of the tests
# (windows under Qt's offscreen platform), then the tests without windows again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each fuzz target. In CI (CI set and not empty), or with --package-check, last
# the Debian package: built, installed on this machine, run and removed again.
set -euo pipefail
source "$(dirname "$0")/common.sh"

package_check=false
[ -n "${CI:-}" ] && package_check=true
for argument in "$@"; do
  case $argument in
    --package-check) package_check=true ;;
    *)
      echo "usage: scripts/test.sh [--package-check]" >&2
      exit 2
      ;;
  esac
done

install_packages "building and testing norvaldi" "${NORVALDI_PACKAGES[@]}" "${NORVALDI_TEST_PACKAGES[@]}"
jobs=$(nproc)

configure_and_build test
"$NORVALDI_ROOT/scripts/lint.sh"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$NORVALDI_ROOT/build/test" --output-on-failure -j "$jobs"

configure_and_build asan
ctest --test-dir "$NORVALDI_ROOT/build/asan" --output-on-failure -j "$jobs"

"$NORVALDI_ROOT/scripts/fuzz.sh" "${NORVALDI_FUZZ_SECONDS:-30}"

if $package_check; then
  "$NORVALDI_ROOT/scripts/package-check.sh"
else
  echo "test.sh: the package check (installs the .deb on this machine) runs in CI or with --package-check" >&2
fi
