#!/usr/bin/env bash
# Builds the Debian package from a Release build and prints the path of the .deb file.
# Everything but that path goes to standard error.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# dpkg-shlibdeps (dpkg-dev) computes the dependencies; CPack finds the binaries with file.
install_packages "building the Debian package" "${NORVALDI_PACKAGES[@]}" "${NORVALDI_PACKAGE_BUILD_PACKAGES[@]}" >&2
build="$NORVALDI_ROOT/build/release"
# The compiler and linker flags a Debian package build gets, every hardening feature included
# (fortified functions, stack protector, read-only relocations bound at load time). Asked for
# from the source folder, so that the file paths in the objects are relative to it. Given on
# every configure, because an existing build folder keeps the flags of its first one.
buildflags() { (cd "$NORVALDI_ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
configure_and_build release \
  -DCMAKE_CXX_FLAGS="$(buildflags CPPFLAGS) $(buildflags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(buildflags LDFLAGS)" >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: expected one .deb in $build, found: ${debs[*]}" >&2
  exit 1
fi
echo "${debs[0]}"
