# Bash completion for zephrix: commands, options, tweak names, modes and
# profile folders. Needs nothing but bash itself.
_zephrix() {
  local cur prev command i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()

  command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      status|profiles|explain|optimize|backup|restore) command=${COMP_WORDS[i]}; break ;;
      --profile) ((i++)) ;;
      -*) ;;
      *) return ;;  # not a command of zephrix: nothing to offer
    esac
  done

  case $prev in
    --mode) mapfile -t COMPREPLY < <(compgen -W "fast medium slow" -- "$cur"); return ;;
    --menu) mapfile -t COMPREPLY < <(compgen -W "click" -- "$cur"); return ;;
    --profile)
      # Folders only; names with spaces stay one word each.
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      compopt -o filenames 2>/dev/null
      return ;;
    --tweak)
      local names="no-blink error-pages autofill go-button ssl-cache trim-memory" words=() name
      if [[ $cur == *=* ]]; then
        name=${cur%%=*}
        mapfile -t COMPREPLY < <(compgen -W "$name=on $name=off" -- "$cur")
      else
        for name in $names; do words+=("$name="); done
        mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$cur")
        compopt -o nospace 2>/dev/null
      fi
      return ;;
  esac

  local options
  case $command in
    '') options="status profiles explain optimize backup restore --help --version" ;;
    status|restore) options="--profile --json --help" ;;
    profiles) options="--json --help" ;;
    explain) options="--mode --tweak --menu --json --help" ;;
    optimize) options="--mode --tweak --menu --dry-run --diff --profile --json --help" ;;
    backup) options="--yes --profile --json --help" ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _zephrix zephrix
