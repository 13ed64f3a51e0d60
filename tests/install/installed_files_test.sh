#!/usr/bin/env bash
# Checks of an install into a staging folder, one per invocation:
#   stage BUILD_DIR STAGE_DIR   installs the build into STAGE_DIR, replacing what was there
#   files STAGE_DIR VERSION     exactly the expected files, and the programs run from there
#   desktop STAGE_DIR           the desktop entry is valid and offers the file types we handle
#   mime STAGE_DIR              the .sli file type is valid and shared-mime-info compiles it
#   manual STAGE_DIR            the manual pages format without a warning
#   icons STAGE_DIR             the program's icon: a valid PNG of the right size at every size
#   metainfo STAGE_DIR VERSION  the software centre's description is valid, names the menu entry,
#                               its file types and this version as the latest release
#   changelog STAGE_DIR VERSION the changelog is compressed reproducibly and starts with VERSION
# A check whose tool is not installed exits with 77, which CTest reports as skipped.
set -euo pipefail

readonly kSkipped=77
readonly kSliType=application/x-norvaldi-sli
readonly kSliMagic=SANYO-DLDATA
readonly kIconSizes=(16 32 48 128 256)
readonly kExpectedFiles=(
  bin/norvaldi
  bin/norvaldi-cli
  share/applications/norvaldi.desktop
  share/bash-completion/completions/norvaldi-cli
  share/doc/norvaldi/changelog.gz
  share/doc/norvaldi/copyright
  share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256}/apps/norvaldi.png
  share/man/man1/norvaldi-cli.1.gz
  share/man/man1/norvaldi.1.gz
  share/metainfo/io.github.norvaldi.norvaldi.metainfo.xml
  share/mime/packages/norvaldi.xml
)

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

require_tool() {
  command -v "$1" >/dev/null || { echo "$1 is not installed (package $2); skipped" >&2; exit $kSkipped; }
}

stage() {
  local build=$1 staging=$2
  rm -rf "$staging"
  cmake --install "$build" --prefix "$staging"
}

files() {
  local staging=$1 version=$2
  local expected actual
  expected=$(printf '%s\n' "${kExpectedFiles[@]}" | LC_ALL=C sort)
  actual=$(cd "$staging" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  [ "$actual" = "$expected" ] ||
    fail "the staged files differ from the expected ones (< expected, > staged):
$(diff <(echo "$expected") <(echo "$actual") || true)"
  local program
  for program in norvaldi norvaldi-cli; do
    [ -x "$staging/bin/$program" ] || fail "bin/$program is not executable"
    # Without a display: the window program must answer before it would need one.
    local printed
    printed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$staging/bin/$program" --version) ||
      fail "$program --version failed"
    # The first line is the one scripts read; the licence follows.
    [ "${printed%%$'\n'*}" = "$program $version" ] ||
      fail "$program --version printed \"$printed\", not \"$program $version\" first"
    [[ $printed == *$'\n'*"MIT License"* ]] || fail "$program --version names no licence: \"$printed\""
  done
}

desktop() {
  local entry=$1/share/applications/norvaldi.desktop
  require_tool desktop-file-validate desktop-file-utils
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  grep -qx 'Exec=norvaldi %F' "$entry" || fail "$entry does not start norvaldi with the files"
  grep -qx 'Comment\[ja\]=.*' "$entry" || fail "$entry has no Japanese comment"
  local mime_types
  mime_types=$(sed -n 's/^MimeType=//p' "$entry")
  local type
  for type in image/png "$kSliType"; do
    [[ ";$mime_types" == *";$type;"* ]] || fail "$entry does not offer norvaldi for $type"
  done
}

mime() {
  local package=$1/share/mime/packages/norvaldi.xml
  require_tool xmllint libxml2-utils
  require_tool update-mime-database shared-mime-info
  xmllint --noout "$package" || fail "$package is not well-formed XML"
  local type_path="/*[local-name()='mime-info']/*[local-name()='mime-type'][@type='$kSliType']"
  local match="$type_path/*[local-name()='magic']/*[local-name()='match']"
  [ "$(xmllint --xpath "string($match/@value)" "$package")" = "$kSliMagic" ] ||
    fail "$package has no magic \"$kSliMagic\" for $kSliType"
  [ "$(xmllint --xpath "string($match/@offset)" "$package")" = 0 ] || fail "$package: the magic is not at offset 0"
  [ "$(xmllint --xpath "string($type_path/*[local-name()='glob']/@pattern)" "$package")" = '*.sli' ] ||
    fail "$package has no glob *.sli for $kSliType"
  [ -n "$(xmllint --xpath "string($type_path/*[local-name()='comment'][@xml:lang='ja'])" "$package")" ] ||
    fail "$package has no Japanese comment"

  # Compile it as a system's database would be: shared-mime-info must accept it and take in
  # both ways of recognising the type.
  local database
  # Not local: the exit trap runs after this function has returned.
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  database=$data/mime
  mkdir -p "$database/packages"
  cp "$package" "$database/packages/"
  XDG_DATA_DIRS=$data update-mime-database "$database" 2>"$data/errors" ||
    fail "update-mime-database rejects $package"
  [ ! -s "$data/errors" ] || fail "update-mime-database warns: $(cat "$data/errors")"
  grep -q ":$kSliType:\*\.sli$" "$database/globs2" || fail "the compiled database has no glob for $kSliType"
  grep -aq "$kSliMagic" "$database/magic" || fail "the compiled database has no magic for $kSliType"
}

manual() {
  local page warnings
  require_tool groff groff-base
  for page in "$1"/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -k -man -ww -z -Tutf8 2>&1) || fail "groff cannot format $page"
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
}

icons() {
  local size icon header
  require_tool pngcheck pngcheck
  for size in "${kIconSizes[@]}"; do
    icon=$1/share/icons/hicolor/${size}x${size}/apps/norvaldi.png
    pngcheck -q "$icon" >/dev/null || fail "pngcheck rejects $icon"
    # Width, height, bit depth 8 and colour type 6 (RGB with alpha), from the header chunk.
    header=$(od -An -tx1 -j16 -N10 "$icon" | tr -d ' \n')
    [ "$header" = "$(printf '%08x%08x0806' "$size" "$size")" ] ||
      fail "$icon is not a ${size}x${size} RGBA image (header $header)"
  done
}

metainfo() {
  local staging=$1 version=$2
  local file=$staging/share/metainfo/io.github.norvaldi.norvaldi.metainfo.xml
  require_tool appstreamcli appstream
  require_tool xmllint libxml2-utils
  local report
  # Every finding fails, down to the pedantic ones; --no-net: the addresses are not fetched.
  report=$(appstreamcli validate --pedantic --strict --no-net "$file" 2>&1) ||
    fail "appstreamcli rejects $file: $report"
  ! grep -q '^[EWIP]: ' <<<"$report" || fail "appstreamcli finds in $file: $report"
  local component="/*[local-name()='component']"
  local launchable
  launchable=$(xmllint --xpath "string($component/*[local-name()='launchable'][@type='desktop-id'])" "$file")
  [ -f "$staging/share/applications/$launchable" ] || fail "$file launches \"$launchable\", which is not installed"
  local entry_types offered_types
  entry_types=$(sed -n 's/^MimeType=//p' "$staging/share/applications/$launchable" | tr ';' '\n' | grep . | sort)
  offered_types=$(xmllint --xpath "$component/*[local-name()='provides']/*[local-name()='mediatype']/text()" "$file" | sort)
  [ "$offered_types" = "$entry_types" ] ||
    fail "$file provides the types [$(xargs <<<"$offered_types")], the menu entry opens [$(xargs <<<"$entry_types")]"
  local latest
  latest=$(xmllint --xpath "string($component/*[local-name()='releases']/*[local-name()='release'][1]/@version)" "$file")
  [ "$latest" = "$version" ] || fail "$file names $latest as the latest release, not $version"
}

changelog() {
  local file=$1/share/doc/norvaldi/changelog.gz version=$2
  gzip -t "$file" || fail "$file is not a valid gzip file"
  # Reproducible: no file name stored (flag byte 0) and no time stamp (bytes 4 to 7 zero).
  [ "$(od -An -tx1 -j3 -N5 "$file" | tr -d ' \n')" = 0000000000 ] ||
    fail "$file stores a name or a time stamp"
  local first
  first=$(zcat "$file" | head -n 1)
  [[ $first == "norvaldi ($version) "* ]] || fail "$file starts with \"$first\", not the entry of $version"
}

check=$1
shift
case $check in
  stage | files | desktop | mime | manual | icons | metainfo | changelog) "$check" "$@" ;;
  *) fail "unknown check \"$check\"" ;;
esac
