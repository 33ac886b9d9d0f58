#!/usr/bin/env bash
# Makes the README's pictures from real, headless runs of the game: docs/screenshots/*.png.
# Every run has a records folder of its own; a screen this build cannot open yet is skipped
# with a line saying so (an earlier picture of it is kept). BUILD_DIR picks the build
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
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy JIGSAW_LOG=info

# Whether this build's --help mentions `word`.
offers() { "$game" --help | grep -q -- "$1"; }

# The same pieces and drags on every run, where the build can repeat its randomness.
seed=()
if offers "--seed"; then seed=(--seed 7); fi

# A fresh records folder, holding a copy of the folder $1 when given.
records() {
  local folder
  folder=$(mktemp -d "$scratch/data.XXXX")
  if [ -n "${1:-}" ]; then cp -r "$1"/. "$folder"/; fi
  echo "$folder"
}

# shot NAME RECORDS ARGS...: one headless run on a copy of RECORDS (may be empty) that writes
# $out/NAME.png, or a line saying why not.
shot() {
  local name=$1 from=$2
  shift 2
  if "$game" --offscreen --data-dir "$(records "$from")" "$@" \
    --screenshot "$scratch/$name.png" >"$scratch/$name.log" 2>&1 && [ -s "$scratch/$name.png" ]; then
    mv "$scratch/$name.png" "$out/$name.png"
    echo "screenshots: wrote $out/$name.png"
  else
    echo "screenshots: skipped $name: $(grep -m1 -v -E '^(D|I)/' "$scratch/$name.log" || echo 'no picture')"
  fi
}

# One round of the demo first, so that the package and records screens have stars to show.
played=$(records)
"$game" --offscreen --demo "${seed[@]}" --data-dir "$played" >/dev/null 2>&1 || true

# The main menu is the screen the game starts on.
shot menu "" --frames 30
# Screens opened directly; a build without them says so and the picture is skipped.
shot package "$played" --frames 30 --open package:0:0
shot records "$played" --frames 30 --open records

# A medium puzzle some way into the demo's play: a few groups joined, the clock running.
shot puzzle "" --frames 200 "${seed[@]}" --demo --play pictures/forest/2.jpg --level 1

# The game-over panel: the demo solves an easy picture, shows the panel a while, then goes on.
# Longer and longer runs find the first that ends with the panel open (the advertisement is
# asked for when it opens); the picture is taken a little later, once the panel has settled.
solve=("${seed[@]}" --demo --play pictures/meadow/1.jpg --level 0)
panel=""
for frames in $(seq 100 40 2000); do
  log=$("$game" --offscreen --data-dir "$(records)" "${solve[@]}" --frames "$frames" 2>&1 |
    grep -E '^I/(ad|screen):' || true)
  if grep -q '^I/ad:' <<<"$log"; then
    if grep '^I/screen:' <<<"$log" | tail -1 | grep -q 'puzzle'; then panel=$((frames + 70)); fi
    break
  fi
done
if [ -n "$panel" ]; then
  shot game-over "" --frames "$panel" "${solve[@]}"
else
  echo "screenshots: skipped game-over: no run of the demo ended with the game-over panel open"
fi

# The page in headless Chromium at a phone's size (360 x 640 at two pixels each), when the
# browser build is there (bash tools/web.sh --build-only; WEB_SITE picks another folder).
site=${WEB_SITE:-build-web/site}
if [ -f "$site/jigsaw.wasm" ] && command -v chromium >/dev/null 2>&1; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>&1 &
  server=$!
  sleep 1
  sandbox=()
  if [ "$(id -u)" -eq 0 ]; then sandbox=(--no-sandbox); fi # Chromium's sandbox refuses root
  if chromium --headless=new "${sandbox[@]}" --use-angle=swiftshader --enable-unsafe-swiftshader \
    --user-data-dir="$scratch/chromium" --window-size=360,640 --force-device-scale-factor=2 \
    --hide-scrollbars --virtual-time-budget=20000 --screenshot="$scratch/web.png" \
    "http://127.0.0.1:$port/?open=packages:0" >/dev/null 2>&1 && [ -s "$scratch/web.png" ]; then
    mv "$scratch/web.png" "$out/web.png"
    echo "screenshots: wrote $out/web.png"
  else
    echo "screenshots: skipped web: headless Chromium made no picture"
  fi
  kill "$server"
else
  echo "screenshots: skipped web: no browser build in $site (bash tools/web.sh --build-only) or no chromium"
fi
