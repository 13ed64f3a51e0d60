#!/usr/bin/env bash
# Checks of norvaldi-cli's bash completion, run in bash with the completion loaded:
#   options CLI COMPLETION   it offers exactly the commands, families and options that the
#                            program's help names, and only values the help names
#   words COMPLETION         what it completes in a folder of files of several kinds
set -euo pipefail

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# completions WORD...: what the completion offers for the last WORD after "norvaldi-cli WORD...",
# one per line, sorted.
completions() {
  local COMP_WORDS=(norvaldi-cli "$@") COMP_CWORD=$# COMPREPLY=()
  local COMP_LINE="${COMP_WORDS[*]}"
  local COMP_POINT=${#COMP_LINE}
  "$completion_function" norvaldi-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

load() {
  # shellcheck source=/dev/null
  source "$1"
  completion_function=$(complete -p norvaldi-cli | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
  [ -n "$completion_function" ] || fail "$1 registers no completion function for norvaldi-cli"
}

# same_set WHAT EXPECTED ACTUAL: fails naming what one of the sorted lists lacks.
same_set() {
  local what=$1 expected=$2 actual=$3
  [ "$expected" = "$actual" ] && return 0
  fail "$what: the help names but the completion lacks [$(comm -23 <(echo "$expected") <(echo "$actual") | xargs)]," \
    "the completion offers but the help does not name [$(comm -13 <(echo "$expected") <(echo "$actual") | xargs)]"
}

options_named_in() { { grep -oE -- '--[a-z][a-z0-9-]*' || true; } | LC_ALL=C sort -u; }

options() {
  local cli=$1
  load "$2"
  # An empty folder: no file is offered where a command takes files.
  cd "$(mktemp -d)"
  trap 'rm -rf "$PWD"' EXIT
  local synopsis
  synopsis=$("$cli" --help | sed -n 's/^\(Usage:\)\{0,1\} *norvaldi-cli //p')
  local commands
  commands=$(awk '$1 ~ /^[a-z]/ { print $1 }' <<<"$synopsis" | LC_ALL=C sort -u)
  same_set "the commands" "$commands" "$(completions '')"
  same_set "the program's options" "$(awk '$1 ~ /^-/ { print $1 }' <<<"$synopsis" | LC_ALL=C sort -u)" "$(completions -)"

  local command help families family offered
  for command in $commands; do
    help=$("$cli" "$command" --help)
    families=$(awk -v command="$command" '$1 == command && $2 ~ /^[a-z][a-z0-9-]*$/ { print $2 }' <<<"$synopsis" |
      LC_ALL=C sort -u)
    same_set "the families of $command" "$families" "$(completions "$command" '')"
    offered=""
    for family in ${families:-''}; do
      local family_options
      # shellcheck disable=SC2086  # no family: the command's own options
      family_options=$(completions "$command" $family -- | grep -vx -- --help || true)
      # What the family's synopsis line names comes with the family.
      local named
      named=$(awk -v command="$command" -v family="$family" '$1 == command && $2 == family' <<<"$synopsis" |
        options_named_in)
      [ -z "$(comm -23 <(echo "$named") <(echo "$family_options"))" ] ||
        fail "$command $family: the completion lacks [$(comm -23 <(echo "$named") <(echo "$family_options") | xargs)]"
      offered+=$family_options$'\n'
      values_named_in_help "$command" "$family" "$family_options" "$help"
    done
    same_set "the options of $command" "$(options_named_in <<<"$help")" "$(grep . <<<"$offered" | LC_ALL=C sort -u)"
  done
}

# values_named_in_help COMMAND FAMILY OPTIONS HELP: each word offered as the value of one of
# OPTIONS is a word of the command's help.
values_named_in_help() {
  local command=$1 family=$2 option value
  for option in $3; do
    # shellcheck disable=SC2086  # no family: the command's own options
    for value in $(completions "$command" $family "$option" ''); do
      grep -qw -- "$value" <<<"$4" || fail "$command $option: the value $value is not in the help"
    done
  done
}

words() {
  load "$1"
  cd "$(mktemp -d)"
  trap 'rm -rf "$PWD"' EXIT
  touch -- icon.png SHEET.PNG picture.bmp download.sli notes.txt 'two words.png' -dash.png
  mkdir folder
  local cases=(
    # the words before and the word completed | what is offered, separated by spaces
    "ta|tag"
    "--v|--version"
    "tag --c|--copyright"
    "tag ''|-dash.png SHEET.PNG folder icon.png two_words.png"
    "tag icon.png t|two_words.png"
    "tag --kind a54|a5401ca a5403ca a5406ca a5407ca"
    "tag --kind = w2|w21h w22h"
    "tag --kind =|a3012ca a5302ca a5401ca a5403ca a5406ca a5407ca auto frame png stamp w21h w22h w31h"
    "tag -- -|-dash.png"
    "info ''|-dash.png SHEET.PNG download.sli folder icon.png two_words.png"
    "decode icon.png ''|-dash.png SHEET.PNG folder icon.png picture.bmp two_words.png"
    "decode icon.png out.bmp --alpha ''|folder picture.bmp"
    "encode --level ''|"
    "encode --f|--filter"
    "encode --filter p|paeth"
    "sli ''|pack unpack"
    "sli unpack ''|download.sli folder icon.png -dash.png SHEET.PNG two_words.png"
    "sheet a|a3012ca a3012ca-to-a5403ca a5403ca"
    "sheet a5403ca --s|--sel --selected"
    "sheet a3012ca --small ''|-dash.png SHEET.PNG folder icon.png two_words.png"
    "compose a5403ca --s|--selected --stretch"
    "compose a3012ca --|--background --big --colors --dither --fill --fit --help --palette --pixel-art --small --stretch --transparent"
    "compose a5503sa ''|-dash.png SHEET.PNG download.sli folder icon.png two_words.png"
    "compose a3012ca --transparent ''|"
    "preview --family a5|a5403ca a5503sa"
  )
  local entry before expected actual
  for entry in "${cases[@]}"; do
    before=${entry%%|*}
    expected=$(tr ' ' '\n' <<<"${entry#*|}" | sed 's/_/ /g' | grep . | LC_ALL=C sort || true)
    eval "actual=\$(completions $before)"
    [ "$actual" = "$expected" ] ||
      fail "norvaldi-cli $before: offered [$(xargs -d '\n' <<<"$actual")], expected [$(xargs -d '\n' <<<"$expected")]"
  done
}

check=$1
shift
case $check in
  options | words) "$check" "$@" ;;
  *) fail "unknown check \"$check\"" ;;
esac
