# bash completion for norvaldi-cli: its commands, the families and actions of those that take
# one, each command's options and their values, and the files a command reads and writes.

# Each command's options, and those of a family or action as "COMMAND FAMILY". After an
# option that takes a value comes =, then what completes the value: extensions like .png,.sli
# (such files, and folders), words like a|b|c, or nothing for a value to be typed.
declare -gA _norvaldi_cli_options=(
  [tag]='--kind=auto|a3012ca|a5302ca|a5401ca|w21h|a5403ca|a5406ca|a5407ca|w22h|w31h|frame|stamp|png --copyright'
  [info]='--json'
  [decode]='--alpha=.bmp'
  [encode]='--level= --filter=just|none|sub|up|avg|paeth --interlace --gray --idat-size= --alpha=.bmp
    --trans= --bg= --comment= --gamma='
  [sli pack]=''
  [sli unpack]=''
  [sheet a3012ca]='--small=.png --big=.png'
  [sheet a5403ca]='--base=.png --selected=.png --sel=.png'
  [sheet a3012ca-to-a5403ca]='--abstract'
  [compose]='--fit --fill --stretch --pixel-art --transparent= --background= --palette --colors= --dither'
  [compose a3012ca]='--small=.png --big=.png'
  [compose a5403ca]='--base=.png --selected=.png'
  [compose a5503sa]='--normal=.png --selected=.png'
  [preview]='--cell= --abstract --family=a3012ca|a5403ca|a5503sa'
)

# The extensions of the files a command, family or action takes as arguments.
# shellcheck disable=SC2054  # commas separate extensions
declare -gA _norvaldi_cli_files=(
  [tag]=.png
  [info]=.png,.sli
  [decode]=.png,.bmp
  [encode]=.bmp,.png
  [sli pack]=.png,.sli
  [sli unpack]=.sli,.png
  [sheet]=.png
  [compose]=.png
  [compose a5503sa]=.png,.sli
  [preview]=.png,.sli
)

# The commands, each once.
_norvaldi_cli_commands() {
  local key
  for key in "${!_norvaldi_cli_options[@]}"; do echo "${key%% *}"; done | sort -u
}

# The families or actions of COMMAND; none when it takes none.
_norvaldi_cli_families() {
  local key
  for key in "${!_norvaldi_cli_options[@]}"; do
    [[ $key == "$1 "* ]] && echo "${key#* }"
  done
}

# The options of COMMAND and, when given, of its FAMILY, one per line, each with what
# completes its value.
_norvaldi_cli_option_entries() {
  local entries="${_norvaldi_cli_options[$1]-} ${2:+${_norvaldi_cli_options[$1 $2]-}}"
  # shellcheck disable=SC2086  # one option a word
  printf '%s\n' $entries
}

# Adds to COMPREPLY the words of LIST that start with WORD.
_norvaldi_cli_add_words() {
  mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "$2" -- "$1")
}

# Adds to COMPREPLY the folders and the files with one of EXTENSIONS (comma-separated, any
# case) whose names start with WORD.
_norvaldi_cli_add_files() {
  local word=$1 extensions name extension
  IFS=, read -ra extensions <<<"$2"
  compopt -o filenames 2>/dev/null
  mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$word")
  while read -r name; do
    [[ -d $name ]] && continue
    for extension in "${extensions[@]}"; do
      if [[ ${name,,} == *"$extension" ]]; then
        COMPREPLY+=("$name")
        break
      fi
    done
  done < <(compgen -f -- "$word")
}

# Adds to COMPREPLY what completes WORD as the value of an option: COMPLETES is what follows
# the = in the option's entry of the table.
_norvaldi_cli_add_value() {
  local word=$1 completes=$2
  case $completes in
    .*) _norvaldi_cli_add_files "$word" "$completes" ;;
    ?*) _norvaldi_cli_add_words "$word" "${completes//|/ }" ;;
  esac
}

_norvaldi_cli() {
  COMPREPLY=()
  local word=${COMP_WORDS[COMP_CWORD]} before=()
  # The words before the one being completed; "--opt=value" arrives as "--opt" "=" "value".
  local at
  for ((at = 1; at < COMP_CWORD; at++)); do before+=("${COMP_WORDS[at]}"); done
  if [[ $word == = ]]; then
    word=''
    before+=("=")
  fi

  if ((${#before[@]} == 0)); then
    if [[ $word == -* ]]; then
      _norvaldi_cli_add_words "$word" '--help --version'
    else
      _norvaldi_cli_add_words "$word" "$(_norvaldi_cli_commands)"
    fi
    return
  fi

  local command=${before[0]} family=''
  local families
  families=$(_norvaldi_cli_families "$command")
  if [[ -n $families ]]; then
    if ((${#before[@]} == 1)); then
      _norvaldi_cli_add_words "$word" "$families"
      return
    fi
    family=${before[1]}
  fi

  local option entry names=--help
  # The value of the option just before, given as "--opt value" or "--opt=value".
  option=${before[-1]}
  [[ $option == = && ${#before[@]} -ge 2 ]] && option=${before[-2]}
  while read -r entry; do
    [[ -z $entry ]] && continue
    if [[ $entry == "$option="* ]]; then
      _norvaldi_cli_add_value "$word" "${entry#*=}"
      return
    fi
    names+=" ${entry%%=*}"
  done < <(_norvaldi_cli_option_entries "$command" "$family")

  local options_ended=false
  for option in "${before[@]}"; do [[ $option == -- ]] && options_ended=true; done
  if [[ $word == -* ]] && ! $options_ended; then
    _norvaldi_cli_add_words "$word" "$names"
    return
  fi
  local taken=${_norvaldi_cli_files[$command $family]-${_norvaldi_cli_files[$command]-}}
  if [[ -n $taken ]]; then _norvaldi_cli_add_files "$word" "$taken"; fi
}

complete -F _norvaldi_cli norvaldi-cli
