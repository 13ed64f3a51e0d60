#!/usr/bin/env bash
# Builds the Debian package and proves it on this machine: its dependencies, an install with
# apt-get (which pulls them in), the installed programs, the desktop caches, and a clean
# removal. Installs and removes the package system-wide, so it runs as root or through sudo.
set -euo pipefail
source "$(dirname "$0")/common.sh"

readonly kPackage=norvaldi
# Named on purpose, not found by dpkg-shlibdeps: the windows ask for the fonts by family name.
readonly kRequiredDependencies=(libqt6widgets6 fonts-ipafont-gothic)

step() { echo "== package-check: $*" >&2; }
fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}
is_installed() { dpkg-query -W -f='${Status}' "$kPackage" 2>/dev/null | grep -q ' installed$'; }

if is_installed; then
  fail "$kPackage is already installed on this machine; this check installs and removes it," \
    "so remove it first (apt-get remove $kPackage)"
fi

step "building the package"
deb=$("$NORVALDI_ROOT/scripts/package.sh")
[ -f "$deb" ] || fail "scripts/package.sh printed \"$deb\", which is not a file"
echo "$deb" >&2
dpkg-deb --info "$deb" >&2

install_packages "checking the package" "${NORVALDI_PACKAGE_CHECK_PACKAGES[@]}" >&2
step "lintian --pedantic: no tag of any severity"
# Only the tags go to standard output; what lintian says about itself goes to standard error.
tags=$(lintian --pedantic --display-info --display-experimental \
  --fail-on error,warning,info,pedantic,experimental "$deb") ||
  fail "lintian tags the package or cannot check it:"$'\n'"$tags"
[ -z "$tags" ] || fail "lintian tags the package:"$'\n'"$tags"
version=$(dpkg-deb --field "$deb" Version)
depends=$(dpkg-deb --field "$deb" Depends)

depends_on() {
  local name
  for name in "$@"; do
    [[ ", $depends," =~ ,\ ${name//+/\\+}[\ ,] ]] && return 0
  done
  return 1
}

step "checking Depends: $depends"
for dependency in "${kRequiredDependencies[@]}"; do
  depends_on "$dependency" || fail "Depends does not name $dependency"
done
# Every shared library the programs load must come from a package that Depends names.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for program in "$unpacked"/usr/bin/*; do
  for library in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    owners=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | cut -d: -f1 | sort -u) ||
      fail "no installed package holds $library, which ${program##*/} needs"
    # shellcheck disable=SC2086  # one word per owning package
    depends_on $owners || fail "${program##*/} needs $library from ${owners//$'\n'/ }, which Depends does not name"
  done
done

step "appstreamcli --pedantic: the software centre's description and its menu entry"
compgen -G "$unpacked/usr/share/metainfo/*.metainfo.xml" >/dev/null ||
  fail "the package has no /usr/share/metainfo/*.metainfo.xml"
report=$(appstreamcli validate-tree --pedantic --strict --no-net "$unpacked" 2>&1) ||
  fail "appstreamcli rejects the package's metadata:"$'\n'"$report"
! grep -q '^ *[EWIP]: ' <<<"$report" || fail "appstreamcli finds in the package's metadata:"$'\n'"$report"

remove_package() {
  if is_installed; then
    step "removing $kPackage"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y "$kPackage" >&2
  fi
}
# Whatever fails below, the machine does not keep the package.
trap 'remove_package; rm -rf "$unpacked"' EXIT

step "installing $deb with apt-get"
as_root apt-get update >&2
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >&2
is_installed || fail "$kPackage is not installed after apt-get install"
installed_version=$(dpkg-query -W -f='${Version}' "$kPackage")
[ "$installed_version" = "$version" ] || fail "installed version $installed_version, built $version"

step "running the installed programs"
[ "$(command -v norvaldi-cli)" = /usr/bin/norvaldi-cli ] ||
  fail "norvaldi-cli is not found at /usr/bin/norvaldi-cli but at \"$(command -v norvaldi-cli)\""
# --version prints the name and version on its first line, the licence after it.
printed=$(/usr/bin/norvaldi-cli --version) || fail "/usr/bin/norvaldi-cli --version failed"
[ "${printed%%$'\n'*}" = "norvaldi-cli $version" ] ||
  fail "norvaldi-cli --version printed \"$printed\", not \"norvaldi-cli $version\" first"
# The window program loads every Qt library it links before it answers, display or not.
printed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/norvaldi --version) ||
  fail "/usr/bin/norvaldi --version failed"
[ "${printed%%$'\n'*}" = "norvaldi $version" ] ||
  fail "norvaldi --version printed \"$printed\", not \"norvaldi $version\" first"
for document in copyright changelog.gz; do
  [ -f /usr/share/doc/$kPackage/$document ] || fail "the package installs no /usr/share/doc/$kPackage/$document"
done

step "completing norvaldi-cli's commands in bash"
completion=/usr/share/bash-completion/completions/norvaldi-cli
[ -f "$completion" ] || fail "the package installs no $completion"
# shellcheck disable=SC2016  # expanded by the bash started here
completed=$(bash -c 'source "$1"; COMP_WORDS=(norvaldi-cli ta); COMP_CWORD=1; _norvaldi_cli; echo "${COMPREPLY[*]}"' \
  bash "$completion") || fail "bash cannot load $completion"
[ "$completed" = tag ] || fail "$completion completes \"norvaldi-cli ta\" as \"$completed\", not \"tag\""

mapfile -t installed_files < <(dpkg -L "$kPackage" | while read -r path; do [ -d "$path" ] || echo "$path"; done)
for size in 16 32 48 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/norvaldi.png
  [ -f "$icon" ] || fail "the package installs no $icon"
done
sli_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' /usr/share/mime/packages/norvaldi.xml)
[ -n "$sli_type" ] || fail "/usr/share/mime/packages/norvaldi.xml names no type"

# The package has no maintainer scripts: the dpkg triggers of these tools refresh their caches.
yes_if() { if "$@"; then echo yes; else echo no; fi; }
check_caches() {
  local expect=$1 found
  if command -v update-mime-database >/dev/null; then
    found=$(yes_if grep -qx "$sli_type" /usr/share/mime/types)
    [ "$found" = "$expect" ] || fail "$sli_type in the MIME database: $found, expected $expect"
  fi
  if command -v update-desktop-database >/dev/null; then
    found=$(yes_if grep -qs 'norvaldi\.desktop' /usr/share/applications/mimeinfo.cache)
    [ "$found" = "$expect" ] || fail "norvaldi.desktop in the desktop MIME cache: $found, expected $expect"
  fi
}
step "checking the desktop caches after the install"
check_caches yes

remove_package
if dpkg-query -W -f='${Status}' "$kPackage" 2>/dev/null | grep -qv 'not-installed'; then
  fail "$kPackage is left as \"$(dpkg-query -W -f='${Status}' "$kPackage")\" after apt-get remove"
fi
for path in "${installed_files[@]}"; do
  [ ! -e "$path" ] || fail "$path is left after apt-get remove"
done
step "checking the desktop caches after the removal"
check_caches no

step "passed: $deb installs, runs from /usr/bin and removes cleanly"
