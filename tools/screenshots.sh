#!/usr/bin/env bash
# Makes the README's pictures from real, headless runs of the game: docs/screenshots/*.png.
# Each run has a fresh records folder; a screen this build cannot open yet is skipped with a
# line saying so, and the picture of an earlier run is kept. BUILD_DIR picks the build
# (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target jigsaw >/dev/null
game="$build/desktop/jigsaw"
out=docs/screenshots
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy JIGSAW_LOG=error

# Whether this build's --help lists `option`.
offers() { "$game" --help | grep -q -- "$1"; }

# The same pieces on every run, where the build can repeat its randomness.
seed=()
if offers "--seed"; then seed=(--seed 7); fi

# shot NAME ARGS...: one headless run that writes $out/NAME.png, or a line why not.
shot() {
  local name=$1
  shift
  local data
  data=$(mktemp -d "$scratch/data.XXXX")
  if "$game" --offscreen --data-dir "$data" "$@" --screenshot "$scratch/$name.png" \
    >"$scratch/$name.log" 2>&1 && [ -s "$scratch/$name.png" ]; then
    mv "$scratch/$name.png" "$out/$name.png"
    echo "screenshots: wrote $out/$name.png"
  else
    echo "screenshots: skipped $name: $(grep -m1 -v '^$' "$scratch/$name.log" || echo 'no picture')"
  fi
}

if offers "--open"; then
  shot menu --frames 30 --open menu
  shot package --frames 30 --open package:0:0
  shot records --frames 30 --open records
else
  echo "screenshots: skipped menu, package and records: this build has no --open"
fi
# A medium puzzle some way into the demo's play: a few groups joined, the clock running.
shot puzzle --frames 400 "${seed[@]}" --demo --play pictures/forest/2.jpg --level 1
# The demo solves the picture by itself; headless it ends a while after the game-over panel
# shows, and the last frame is the panel.
shot game-over --frames 3000 "${seed[@]}" --demo --play pictures/meadow/1.jpg --level 0
