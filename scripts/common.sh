# Shared by the scripts: package installation and the builds.
# shellcheck shell=bash

NORVALDI_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

NORVALDI_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev qt6-base-dev qt6-qpa-plugins
  qt6-tools-dev qt6-l10n-tools fonts-ipafont-gothic libgtest-dev libgmock-dev)
NORVALDI_TEST_PACKAGES=(libpng-dev libspng-dev pngcheck clang libclang-rt-14-dev desktop-file-utils
  libxml2-utils shared-mime-info groff-base)
NORVALDI_PACKAGE_BUILD_PACKAGES=(dpkg-dev file)

# Runs a command as root: directly when the script already is, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Installs the Debian packages that are missing: one apt-get update, then one apt-get install.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR [CMAKE OPTION...]
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$NORVALDI_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
