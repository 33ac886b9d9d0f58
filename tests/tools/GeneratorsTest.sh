#!/usr/bin/env bash
# The content generators, each run once into a scratch folder: each remakes a file of content/
# byte for byte (a mask, a font, a picture, the sound effects, the interface art and the icons),
# so that a generator that no longer builds, runs or makes what is shipped is seen on every run.
# tools/make-content.sh stays the way to regenerate content/ when a generator changes.
# The two developer tools (mask_preview, piecesheet) are run once and must write a PNG.
# Usage: GeneratorsTest.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?usage: GeneratorsTest.sh BUILD_DIR SOURCE_DIR}
root=${2:?usage: GeneratorsTest.sh BUILD_DIR SOURCE_DIR}
tools="$build/tools"
content="$root/content"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

missing() {  # WHAT PACKAGE: a missing prerequisite fails under CI and skips elsewhere
  local line="$1 is missing: install the package $2 (bash tools/deps.sh test)"
  if [ "${CI:-}" = true ]; then echo "FAIL: $line"; exit 1; fi
  echo "skipped: $line"; exit 77
}
[ -x "$tools/make_font" ] || missing "make_font (built only with FreeType)" libfreetype-dev
[ -f "$font" ] || missing "$font" fonts-dejavu-core

# same MADE SHIPPED: the generated file must equal the shipped one.
same() {
  if [ ! -f "$1" ]; then
    echo "FAIL: $1 was not written"; status=1
  elif ! cmp -s "$1" "$2"; then
    echo "FAIL: $1 differs from the shipped $2 (run tools/make-content.sh if the change is meant)"
    status=1
  fi
}
# run NAME COMMAND...: the generator must succeed.
run() {
  local name=$1; shift
  if ! "$@" >"$scratch/$name.log" 2>&1; then
    echo "FAIL: $name failed:"; cat "$scratch/$name.log"; status=1
  fi
}

mkdir -p "$scratch/fonts" "$scratch/effects" "$scratch/loops" "$scratch/content" "$scratch/icons"
run make_mask "$tools/make_mask" "$scratch/alpha.png" 512
same "$scratch/alpha.png" "$content/alpha.png"
run make_font "$tools/make_font" "$font" "$scratch/fonts" 48
same "$scratch/fonts/puzzle.fnt" "$content/fonts/puzzle.fnt"
same "$scratch/fonts/puzzle.png" "$content/fonts/puzzle.png"
run make_pictures "$tools/make_pictures" "$scratch/pictures" "" meadow/1
same "$scratch/pictures/meadow/1.jpg" "$content/pictures/meadow/1.jpg"
run make_sounds "$tools/make_sounds" "$scratch/effects" "$scratch/loops"
for effect in "$scratch"/effects/*.wav; do same "$effect" "$content/music/$(basename "$effect")"; done
[ -f "$scratch/effects/button.wav" ] || { echo "FAIL: make_sounds wrote no button.wav"; status=1; }
run make_ui_art "$tools/make_ui_art" "$scratch/content" "$scratch/icons"
while IFS= read -r made; do
  same "$scratch/content/$made" "$content/$made"
done < <(cd "$scratch/content" && find . -type f | sort)
for icon in "$root"/desktop/share/icons/*.png; do same "$scratch/icons/$(basename "$icon")" "$icon"; done

png() {  # FILE: written and a PNG
  if ! head -c 8 "$1" 2>/dev/null | grep -q PNG; then echo "FAIL: $1 is not a PNG"; status=1; fi
}
run mask_preview "$tools/mask_preview" "$content/pictures/meadow/1.jpg" "$content/alpha.png" \
  "$scratch/preview.png" 2
png "$scratch/preview.png"
run piecesheet env SDL_VIDEODRIVER=offscreen "$tools/piecesheet/piecesheet" pictures/meadow/1.jpg 2 \
  "$scratch/sheet.png" --seed 1
png "$scratch/sheet.png"

[ $status -eq 0 ] && echo "generators: every one ran and remade its shipped files"
exit $status
