# Shared by the scripts: package installation and the builds.
# shellcheck shell=bash

NORVALDI_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

NORVALDI_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev qt6-base-dev qt6-qpa-plugins
  qt6-tools-dev qt6-l10n-tools fonts-ipafont-gothic libgtest-dev libgmock-dev)
NORVALDI_TEST_PACKAGES=(libpng-dev libspng-dev pngcheck clang libclang-rt-14-dev desktop-file-utils
  libxml2-utils shared-mime-info groff-base appstream)
NORVALDI_PACKAGE_BUILD_PACKAGES=(dpkg-dev file)
# The layout and static checks of scripts/lint.sh.
NORVALDI_LINT_PACKAGES=(clang-format clang-tidy git)
# What the package check runs on the package: Debian's policy checker and the AppStream validator.
NORVALDI_PACKAGE_CHECK_PACKAGES=(lintian appstream)

# Runs a command as root: directly when the script already is, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# install_packages PURPOSE PACKAGE...: installs those of the Debian packages that are missing,
# saying which and what for: one apt-get update, then one apt-get install.
install_packages() {
  local purpose=$1 missing=() package
  shift
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing the Debian packages that $purpose needs and this machine lacks, with apt-get:" \
    "${missing[*]}" >&2
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_and_build PRESET [CMAKE_ARGUMENT...]: configures build/PRESET as CMakePresets.json
# describes it, with the arguments given (cache settings such as -DNAME=VALUE), then builds it.
configure_and_build() {
  local preset=$1
  shift
  (cd "$NORVALDI_ROOT" && cmake --preset "$preset" "$@")
  cmake --build "$NORVALDI_ROOT/build/$preset" --parallel "$(nproc)"
}
