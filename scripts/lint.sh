#!/usr/bin/env bash
# Checks the code's form and the faults a static check can see: clang-format's layout on every
# C++ file, then clang-tidy (.clang-tidy names the checks) over the programs' sources, with the
# compile commands of the test build (configured by scripts/test.sh, or here when missing).
#   scripts/lint.sh [--fix-format]
set -euo pipefail
source "$(dirname "$0")/common.sh"

fix_format=false
for argument in "$@"; do
  case $argument in
    --fix-format) fix_format=true ;;
    *)
      echo "usage: scripts/lint.sh [--fix-format]" >&2
      exit 2
      ;;
  esac
done

install_packages "checking norvaldi's code" "${NORVALDI_LINT_PACKAGES[@]}"
cd "$NORVALDI_ROOT"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if $fix_format; then
  clang-format -i "${sources[@]}"
else
  clang-format --dry-run --Werror "${sources[@]}"
fi
echo "lint.sh: ${#sources[@]} files are laid out as .clang-format says" >&2

[ -f build/test/compile_commands.json ] || cmake --preset test >/dev/null
mapfile -t programs < <(git ls-files 'src/*.cpp')
run-clang-tidy -quiet -j "$(nproc)" -p build/test "${programs[@]/#/$NORVALDI_ROOT/}" >build/test/clang-tidy.log 2>&1 || {
  grep -E 'error:|warning:' build/test/clang-tidy.log | grep -v 'warnings generated' | sort -u >&2
  echo "lint.sh: clang-tidy found the faults above" >&2
  exit 1
}
echo "lint.sh: clang-tidy finds nothing in ${#programs[@]} files" >&2
