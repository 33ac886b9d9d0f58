#!/usr/bin/env bash
# The layer check (tools/check_layers.sh) on a copy of the tree's code folders: the copy as it is
# passes; the copy with any one file of the table below planted in it fails, naming that file; a
# folder the check cannot read fails too. Usage: CheckLayersTest.sh SOURCE_DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd) || exit 2
check="$source_dir/tools/check_layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
clean="$scratch/clean"
mkdir -p "$clean"
for dir in engine data importer sound render board screens app desktop web tests; do
  if [ -d "$source_dir/$dir" ]; then cp -r "$source_dir/$dir" "$clean/"; fi
done

failures=0
# expect_pass WHAT ROOT / expect_fail WHAT ROOT [TEXT]: the check on ROOT passes, or fails and
# says TEXT.
expect_pass() {
  local out
  if ! out=$(bash "$check" "$2" 2>&1); then
    echo "FAIL: $1: the check failed on it:"; echo "$out" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}
expect_fail() {
  local out
  if out=$(bash "$check" "$2" 2>&1); then
    echo "FAIL: $1: the check passed"
    failures=$((failures + 1))
  elif [ -n "${3:-}" ] && ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL: $1: the check failed without naming $3:"; echo "$out" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

expect_pass "the source tree" "$source_dir"
expect_pass "a copy of its code folders" "$clean"

# Planted files: path | content | what it shows.
while IFS='|' read -r path content what; do
  [ -z "$path" ] && continue
  tree="$scratch/case"
  rm -rf "$tree"
  cp -r "$clean" "$tree"
  mkdir -p "$tree/$(dirname "$path")"
  printf '#pragma once\n%b\n' "$content" > "$tree/$path"
  expect_fail "$what ($path)" "$tree" "$path"
done <<'TABLE'
engine/base/Planted.h|#include "screens/MainScene.h"|engine code including a game header
engine/base/Planted.h|#include <screens/MainScene.h>|engine code including a game header by <>
engine/base/Planted.h|#include "../../screens/MainScene.h"|engine code including a game header by ../
engine/base/Planted.h|#include "engine/ui/Widget.h"|a lower engine layer including a higher one
engine/io/Planted.cpp|#include <engine/ui/Widget.h>|a lower engine layer including a higher one by <>
engine/io/Planted.cpp|#include "../ui/Widget.h"|a lower engine layer including a higher one by ../
engine/ui/Planted.cpp|#include "./Widget.h"|an include by ./
data/Planted.h|#include "screens/MainScene.h"|a lower game folder including a higher one
data/Planted.h|#include <board/Puzzle.h>|a lower game folder including a higher one by <>
data/Planted.cpp|#include "../screens/MainScene.h"|a lower game folder including a higher one by ../
render/Planted.cpp|#include "board/Puzzle.h"|render including board (the circle that was)
sound/Planted.cpp|#include "app/GameApplication.h"|sound including app (the circle that was)
screens/Planted.cpp|#include "desktop/OpenScreen.h"|a screen including the host
board/Planted.cpp|#include "importer/PictureImporter.h"|a folder including one beside it that it does not use
data/Planted.cpp|#include "tests/support/TempDir.h"|game code including the tests
engine/scene/Planted.cpp|#include "tools/importer/PictureImporter.h"|engine code including tools
data/Planted.cpp|#include "Planted.h"|an include that starts with no folder
data/Planted.cpp|#define HEADER "data/GameData.h"\n#include HEADER|an include by a macro
board/pieces/Planted.cpp|#include "board/Puzzle.h"|a game subfolder
engine/ui/extra/Planted.h|#include "engine/ui/Widget.h"|an engine subfolder
engine/physics/Planted.h|#include "engine/base/Types.h"|an engine folder missing from the table
extras/Planted.cpp|#include "data/GameData.h"|a game folder missing from the table
board/Planted.inl|#include "board/Puzzle.h"|an .inl file
engine/render/Planted.inl|#include "engine/base/Types.h"|an .inl file in the engine
TABLE

# The check fails when it has nothing it can check.
mkdir -p "$scratch/empty" "$scratch/no-sources/engine/base"
expect_fail "a folder without engine/" "$scratch/empty"
expect_fail "an engine/ without sources" "$scratch/no-sources"
expect_fail "a folder that does not exist" "$scratch/missing"

if [ "$failures" -gt 0 ]; then
  echo "$failures of the layer check's cases went wrong"
  exit 1
fi
echo "the layer check passes a clean tree and fails every planted escape"
