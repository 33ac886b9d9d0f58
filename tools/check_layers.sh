#!/usr/bin/env bash
# Checks that every folder of the engine and of the game includes only itself and the folders it
# may use (the link checks of the build catch calls; this catches header-only uses), and that no
# include gets around the check. Fails on:
#   - an include of a folder the table does not let it use (a lower folder reaching a higher
#     one, engine code reaching a game header, engine or game code reaching tests/, tools/, ...);
#   - an include by angle brackets of a file of the tree, by a relative path (`./`, `../`), by a
#     macro, or by a path that does not start with a folder of the tree;
#   - a source file in a subfolder of a layer, a folder of source files missing from the table,
#     and `.inl` files (or any source that is not .h, .cpp or .c).
# It reads the files on disk, tracked or not. Usage: check_layers.sh [ROOT] (default: the
# repository this script is in). Fails, saying why, when it cannot run.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" 2>/dev/null || { echo "check_layers: no folder $root to check"; exit 2; }
[ -d engine ] || { echo "check_layers: $PWD holds no engine/ folder to check"; exit 2; }

# The engine: base <- io <- render <- scene <- input, actions <- ui <- loader <- platform; audio
# on io.
declare -A engine_uses=(
  [base]=""
  [io]="base"
  [render]="base io"
  [scene]="base io render"
  [input]="base io render scene"
  [actions]="base io render scene"
  [audio]="base io"
  [ui]="base io render scene input actions"
  [loader]="base io render scene input actions ui"
  [platform]="base io render scene input actions audio ui loader"
)
# The game, on the whole engine: data <- sound <- board <- screens <- app <- desktop <- web;
# render (on the engine only) <- board; importer on data, used by the hosts.
declare -A game_uses=(
  [data]="engine"
  [importer]="engine data"
  [sound]="engine data"
  [render]="engine"
  [board]="engine data sound render"
  [screens]="engine data sound render board"
  [app]="engine data sound render board screens"
  [desktop]="engine data importer sound render board screens app"
  [web]="engine data importer sound render board screens app desktop"
)
# Folders above every layer: they may include any layer, and no layer includes them.
consumers="tests bench fuzz tools"

status=0
fail() {
  echo "$1"
  status=1
}

# Whether $1 is a word of the list $2.
among() { [[ " $2 " == *" $1 "* ]]; }

# Every source file below the folder $1, one a line.
sources_in() { find "$1" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \
  -o -name '*.hpp' -o -name '*.hh' -o -name '*.cc' -o -name '*.cxx' -o -name '*.ipp' \) | sort; }

# Checks the includes of the file $1, which may include its own folder $2 (a path like
# engine/ui or board) and the folders of the list $3 (same form).
check_includes() {
  local file=$1 own=$2 may=$3 line path target lines
  # Only the lines with an include can matter; the rest are passed over without a regex.
  mapfile -t lines < "$file"
  for line in "${lines[@]}"; do
    [[ $line == *include* ]] || continue
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*\<([^\>]*)\> ]]; then
      path=${BASH_REMATCH[2]}
      if [ -e "$path" ] || [ -d "${path%%/*}" ]; then
        fail "$file: includes the tree's $path by angle brackets (write \"$path\")"
      fi
      continue
    fi
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*\"([^\"]*)\" ]]; then
      path=${BASH_REMATCH[2]}
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include ]]; then
      fail "$file: an include by a macro cannot be checked: $line"
      continue
    else
      continue
    fi
    if [[ $path == ./* || $path == ../* || $path == */./* || $path == */../* ]]; then
      fail "$file: includes $path by a relative path (write the path from the repository root)"
      continue
    fi
    if [[ $path != */* ]] || ! [ -d "${path%%/*}" ]; then
      fail "$file: includes $path, which starts with no folder of the tree"
      continue
    fi
    if [[ $path == engine/* ]]; then
      target=${path#engine/}
      target=engine/${target%%/*}
    else
      target=${path%%/*}
    fi
    if [ "$target" != "$own" ] && ! among "$target" "$may"; then
      fail "$file: includes $path, but $own may use only: ${may:-nothing}"
    fi
  done
}

checked=0
for dir in */; do
  dir=${dir%/}
  [ -f "$dir/CMakeCache.txt" ] && continue  # a build folder
  among "$dir" "$consumers" && continue
  files=$(sources_in "$dir")
  [ -z "$files" ] && continue
  if [ "$dir" = engine ]; then
    for file in $files; do
      rest=${file#engine/}
      if [[ $rest != */* ]]; then
        [ "$rest" = LinkCheck.cpp ] || fail "$file: only LinkCheck.cpp lies in engine/ itself"
        continue
      fi
      layer=${rest%%/*}
      if [ -z "${engine_uses[$layer]+set}" ]; then
        fail "$file: engine/$layer is not in the engine's table of tools/check_layers.sh"
      elif [[ ${rest#*/} == */* ]]; then
        fail "$file: lies in a subfolder of engine/$layer (layers are flat)"
      elif [[ $file != *.h && $file != *.cpp && $file != *.c ]]; then
        fail "$file: sources are .h, .cpp or .c"
      else
        may=""
        for lower in ${engine_uses[$layer]}; do may+=" engine/$lower"; done
        check_includes "$file" "engine/$layer" "$may"
        checked=$((checked + 1))
      fi
    done
  elif [ -z "${game_uses[$dir]+set}" ]; then
    fail "$dir/ holds sources but is not in the table of tools/check_layers.sh:$(echo "$files" | head -3 | sed 's/^/ /' | tr -d '\n')"
  else
    for file in $files; do
      if [[ ${file#"$dir"/} == */* ]]; then
        fail "$file: lies in a subfolder of $dir/ (folders are flat)"
      elif [[ $file != *.h && $file != *.cpp && $file != *.c ]]; then
        fail "$file: sources are .h, .cpp or .c"
      else
        may=""
        for lower in ${game_uses[$dir]}; do
          if [ "$lower" = engine ]; then
            for layer in "${!engine_uses[@]}"; do may+=" engine/$layer"; done
          else
            may+=" $lower"
          fi
        done
        check_includes "$file" "$dir" "$may"
        checked=$((checked + 1))
      fi
    done
  fi
done

# A check that read nothing has checked nothing.
if [ "$checked" -lt 2 ]; then
  echo "check_layers: found almost no sources to check in $PWD ($checked)"
  exit 2
fi
exit $status
