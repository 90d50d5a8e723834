/*
 * Builds the text of a bash script in one walk over optionHelp(): option names gather in a word
 * list, and an option with a value also gets a case arm in the shell function _uvred_value, its
 * answer picked by valueCompletion. The C++ and the shell meet in those answers, which _uvred
 * branches on when it fills COMPREPLY, so a new kind of answer needs both a row in the table and a
 * branch in _uvred. The script's pieces depend on their order, because the generated arms stand
 * inside a case that one constant opens and the next closes.
 */
#include "run/shell_completion.h"

#include "run/command_line.h"

namespace {

// What a value is, by the option where it has a kind of its own (an
// output's extension, the split rules), else by the value's name in the
// table, so that a new option completes as its value's name says.
struct ValueKind {
  // Compared without the leading dashes, which bashCompletion adds only for the script.
  std::string_view longName;   // empty: any option
  std::string_view valueName;  // empty: any value
  // Goes unescaped between double quotes in an echo of the script, so a quote, a dollar sign or a
  // backtick here would change the shell code. An extension stands without its dot, which
  // _uvred_files adds.
  std::string_view completion;
};

// The first matching row wins, so the rows by option name must stay above those by value name:
// were the FILE row first, an option "summary" whose value is called FILE would offer any file
// instead of those ending in .csv. The colon of "count:" matters too: when it is the one match
// left, _uvred leaves out the space after it, so that typing can go on.
constexpr ValueKind valueKinds[] = {
    {"summary", "", "file csv"},
    {"distribution", "", "file csv"},
    {"plot", "", "file svg"},
    {"report", "", "file html"},
    {"json", "", "file json"},
    {"organisms", "", "file csv"},
    {"dose-unit", "", "words J/m2 mJ/cm2"},
    {"convergence", "", "file csv"},
    {"histogram", "", "file csv"},
    {"residence", "", "file csv"},
    {"split", "", "words position name count:"},
    {"axis", "", "words log linear"},
    {"", "FILE", "file"},
    {"", "DIR", "directory"},
    {"", "COLUMN", "column"},
};

// The fixed part of the script, around the option table's two pieces.
constexpr std::string_view scriptHead =
    R"script(# bash completion for uvred, made from its table of options, the same rows
# as --help shows. bash-completion loads it from
# share/bash-completion/completions; without bash-completion, source it from
# ~/.bashrc.

# How the value of option $1 completes: "file EXTENSION" (files of that
# extension and folders), "file" (any file), "directory", "column" (the
# columns of the particle file the command line names), "words WORD..." or
# "none". Fails for a flag.
_uvred_value() {
  case $1 in
)script";

// Starts with the default arm of the case that scriptHead opens. Its failure status tells _uvred
// that an option takes no value. For one that does, the walk over the words skips the value, and a
// separate "=" before it, so that neither counts as an operand. The word at the cursor is not
// gathered, but those after it are, so a particle file named later still gives its columns.
constexpr std::string_view scriptBody = R"script(    *) return 1 ;;
  esac
}

# A word of the command line as the program would get it: quotes around it
# taken off, a leading ~/ expanded.
_uvred_unquoted() {
  local word=$1
  case $word in
    \"*\" | \'*\') word=${word:1:${#word}-2} ;;
  esac
  [[ $word == "~/"* ]] && word=${HOME-}/${word:2}
  printf '%s' "$word"
}

# The particle file that settings file $1 names: its first value, between
# quotation marks or up to a blank, a comma or a slash, taken in the
# settings file's folder when relative, as a batch takes it.
_uvred_particle_file() {
  local line name
  IFS= read -r line <"$1" 2>/dev/null || [ -n "$line" ] || return 1
  line=${line#$'\xef\xbb\xbf'}
  line=${line#"${line%%[![:space:]]*}"}
  case $line in
    \"*) name=${line#\"} && name=${name%%\"*} ;;
    \'*) name=${line#\'} && name=${name%%\'*} ;;
    *) name=${line%%[[:space:],/]*} ;;
  esac
  [ -n "$name" ] || return 1
  [[ $name != /* && $1 == */* ]] && name=${1%/*}/$name
  printf '%s\n' "$name"
}

# The column names of the first particle file among the words after $1
# (the program), named there or by a settings file there, as
# "uvred --columns" lists them.
_uvred_columns() {
  local program word file listing
  program=$(_uvred_unquoted "$1")
  shift
  for word in "$@"; do
    word=$(_uvred_unquoted "$word")
    [ -f "$word" ] || continue
    for file in "$word" "$(_uvred_particle_file "$word")"; do
      [ -n "$file" ] && [ -f "$file" ] || continue
      listing=$("$program" --columns "$file" 2>/dev/null) || continue
      awk 'start { name = substr($0, start, stop - start); sub(/ +$/, "", name)
                   if ($1 ~ /^[0-9]+$/ && name != "") print name; else exit }
           /^column  name  / { start = index($0, "name"); stop = index($0, "first record") }' \
        <<<"$listing"
      return 0
    done
  done
  return 1
}

# Files for the value $2, those ending in .$3 (and folders) when $3 is
# given, each after the prefix $1.
_uvred_files() {
  local IFS=$'\n' found
  if [ -n "${3-}" ]; then
    found=($(compgen -d -- "$2") $(compgen -f -X "!*.$3" -- "$2"))
  else
    found=($(compgen -f -- "$2"))
  fi
  [ -z "$1" ] && compopt -o filenames 2>/dev/null
  COMPREPLY=("${found[@]/#/$1}")
}

_uvred() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" option="" value="" prefix="" kind i word
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # The operands, and whether the options have ended (--) before the word
  # completed. bash splits "--dose=uv-dose" into "--dose", "=", "uv-dose".
  local operands=() ended=0 endedHere=0
  for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
    word=${COMP_WORDS[i]}
    ((i == COMP_CWORD)) && endedHere=$ended && continue
    if ((ended)) || [[ $word != -?* ]]; then
      [[ $word != "=" ]] && operands+=("$word")
    elif [[ $word == "--" ]]; then
      ended=1
    elif [[ $word != *=* ]] && _uvred_value "$word" >/dev/null; then
      [[ ${COMP_WORDS[i + 1]-} == "=" ]] && ((i++))
      ((i++))
    fi
  done
  if ((!endedHere)); then
    if [[ $cur == "=" ]]; then
      option=$prev
    elif [[ $prev == "=" ]] && ((COMP_CWORD >= 2)); then
      option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
    elif [[ $cur == --*=* ]]; then
      option=${cur%%=*} value=${cur#*=} prefix=${cur%%=*}=
    elif [[ $prev == -?* ]]; then
      option=$prev value=$cur
    fi
  fi
  if [ -n "$option" ] && kind=$(_uvred_value "$option"); then
    case $kind in
      "file "*) _uvred_files "$prefix" "$value" "${kind#file }" ;;
      file) _uvred_files "$prefix" "$value" ;;
      directory)
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$value"))
        compopt -o filenames 2>/dev/null
        ;;
      column)
        local names
        names=$(_uvred_columns "${COMP_WORDS[0]}" "${operands[@]}")
        COMPREPLY=($(compgen -P "$prefix" -W "$names" -- "$value"))
        ;;
      "words "*)
        COMPREPLY=($(compgen -P "$prefix" -W "${kind#words }" -- "$value"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *: ]] && compopt -o nospace 2>/dev/null
        ;;
    esac
    return 0
  fi
  if ((!endedHere)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$_uvred_options" -- "$cur"))
    return 0
  fi
  _uvred_files "" "$cur"
}
)script";

}  // namespace

// An empty field in a row matches whatever is asked. An option "foo" with the value DIR passes
// over the rows with an option name and the FILE row, and gives "directory".
std::string valueCompletion(std::string_view longName, std::string_view valueName) {
  for (const ValueKind& kind : valueKinds)
    if ((kind.longName.empty() || kind.longName == longName) &&
        (kind.valueName.empty() || kind.valueName == valueName))
      return std::string(kind.completion);
  // _uvred has no branch for this, so nothing is offered, not even file names. Unlike a flag, the
  // option still succeeds in _uvred_value, and its value is skipped as a value.
  return "none";
}

// An option "axis" with a value name adds the arm --axis) echo "words log linear" ;; while a flag
// adds only its names and falls to the default arm. _uvred_options can be set after the functions
// that use it, since bash expands it when they run.
std::string bashCompletion() {
  std::string script(scriptHead);
  std::string options;
  for (const OptionHelp& option : optionHelp()) {
    const std::string longName = "--" + std::string(option.longName);
    options += (options.empty() ? "" : " ") + longName;
    if (option.shortName != 0) options += std::string(" -") + option.shortName;
    if (option.valueName.empty()) continue;
    script += "    " + longName + ") echo \"" + valueCompletion(option.longName, option.valueName) +
              "\" ;;\n";
  }
  script += scriptBody;
  script += "\n_uvred_options=\"" + options + "\"\n\ncomplete -F _uvred uvred\n";
  return script;
}
