#!/bin/sh
# Builds the content generators and regenerates everything they make in content/:
# the edge mask, the pictures and the catalogue, the photo packages, the interface art, the
# bitmap font, the sound effects and the music loops.
# Needs: cmake, a C++17 compiler, SDL2 + SDL2_image, FreeType (libfreetype-dev),
# fonts-dejavu, lame (MP3 encoder) and mate-backgrounds (the photographs, imported from
# /usr/share/backgrounds/mate/nature; see content/CREDITS). sox is used, when present, to check
# the sounds.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$root/build-tools"}
content="$root/content"
font=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}

command -v lame >/dev/null 2>&1 || { echo "make-content: lame is needed (apt-get install -y lame)" >&2; exit 1; }
[ -f "$font" ] || { echo "make-content: font $font not found (apt-get install -y fonts-dejavu-core)" >&2; exit 1; }
photos=${PHOTOS:-/usr/share/backgrounds/mate/nature}
[ -f "$photos/LadyBird.jpg" ] || { echo "make-content: photographs not found in $photos (apt-get install -y mate-backgrounds)" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DJIGSAW_TESTS=OFF -DJIGSAW_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target make_mask make_pictures import_pictures make_ui_art make_font make_sounds mask_preview make_thumbnails -j8

tools="$build/tools"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$content/pictures" "$content/fonts" "$content/music"

"$tools/make_mask" "$content/alpha.png" 512
"$tools/make_pictures" "$content/pictures" "$content/package.json"
"$tools/make_ui_art" "$content" "$root/desktop/share/icons"
"$tools/make_font" "$font" "$content/fonts" 48

# The photo packages: chosen photographs, cropped and scaled by the importer, which appends each
# package to the catalogue that make_pictures has just written.
import_photos() {  # folder title level photo...
    folder=$1 title=$2 level=$3
    shift 3
    rm -rf "$content/pictures/$folder" "$scratch/$folder"
    mkdir -p "$scratch/$folder"
    for photo in "$@"; do ln -s "$photos/$photo" "$scratch/$folder/$photo"; done
    "$tools/import_pictures" "$scratch/$folder" --name "$title" --level "$level" --content "$content"
}
import_photos blossoms Blossoms 0 FreshFlower.jpg Garden.jpg LadyBird.jpg TwoWings.jpg YellowFlower.jpg
import_photos wilds Wilds 2 Blinds.jpg Dune.jpg GreenMeadow.jpg RainDrops.jpg
# The small copies the browsing screens' cells show, made after every picture is there.
rm -rf "$content/pictures/~thumbnails"
"$tools/make_thumbnails" "$content"

# Effects go straight to content/music; the loops are rendered to a scratch folder as WAV and
# encoded to mono MP3 there, so no intermediate file lands in content/.
"$tools/make_sounds" "$content/music" "$scratch"
for wav in "$scratch"/*.wav; do
    track=$(basename "$wav" .wav)
    lame --quiet -m m -b 64 -q 2 "$wav" "$content/music/$track.mp3"
    echo "make-content: encoded $content/music/$track.mp3"
done

if command -v sox >/dev/null 2>&1; then
    for f in "$content"/music/*.wav "$scratch"/*.wav; do
        peak=$(sox "$f" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
        rms=$(sox "$f" -n stat 2>&1 | awk '/RMS     amplitude/ {print $3}')
        echo "make-content: $(basename "$f"): peak $peak, rms $rms"
    done
fi
du -sh "$content"
