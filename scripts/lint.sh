#!/usr/bin/env bash
# Checks the code's form: clang-format finds nothing to change in any C++ file, and clang-tidy's
# checks (.clang-tidy) find nothing in the programs' sources, using the compile commands of the
# test build (made first when it is missing).
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages "checking norvaldi's code" "${NORVALDI_PACKAGES[@]}" "${NORVALDI_LINT_PACKAGES[@]}"
cd "$NORVALDI_ROOT"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"
echo "lint.sh: clang-format finds every C++ file as it would write it" >&2

build="$NORVALDI_ROOT/build/test"
[ -f "$build/compile_commands.json" ] || configure_and_build test
mapfile -t programs < <(git ls-files 'src/*.cpp')
printf '%s\n' "${programs[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet
echo "lint.sh: clang-tidy finds nothing in the programs' sources" >&2
