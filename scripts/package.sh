#!/usr/bin/env bash
# Builds the Debian package from a Release build and prints the path of the .deb file.
# Everything but that path goes to standard error.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# dpkg-shlibdeps (dpkg-dev) computes the dependencies; CPack finds the binaries with file.
install_packages "building the Debian package" "${NORVALDI_PACKAGES[@]}" "${NORVALDI_PACKAGE_BUILD_PACKAGES[@]}" >&2
build="$NORVALDI_ROOT/build/release"
configure_and_build release >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: expected one .deb in $build, found: ${debs[*]}" >&2
  exit 1
fi
echo "${debs[0]}"
