#!/bin/sh
# Builds the content generators and regenerates everything they make in content/:
# the edge mask, the pictures, the interface art, the bitmap font, the sound effects and the
# music loops.
# Needs: cmake, a C++17 compiler, SDL2 + SDL2_image, FreeType (libfreetype-dev),
# fonts-dejavu and lame (MP3 encoder). sox is used, when present, to check the sounds.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$root/build-tools"}
content="$root/content"
font=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}

command -v lame >/dev/null 2>&1 || { echo "make-content: lame is needed (apt-get install -y lame)" >&2; exit 1; }
[ -f "$font" ] || { echo "make-content: font $font not found (apt-get install -y fonts-dejavu-core)" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DJIGSAW_TESTS=OFF -DJIGSAW_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target make_mask make_pictures make_ui_art make_font make_sounds mask_preview -j8

tools="$build/tools"
mkdir -p "$content/pictures" "$content/fonts" "$content/music"

"$tools/make_mask" "$content/alpha.png" 512
"$tools/make_pictures" "$content/pictures"
"$tools/make_ui_art" "$content" "$root/desktop/share/icons"
"$tools/make_font" "$font" "$content/fonts" 48

# Effects go straight to content/music; the loops are rendered to a scratch folder as WAV and
# encoded to mono MP3 there, so no intermediate file lands in content/.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$tools/make_sounds" "$content/music" "$scratch"
for track in gamebg Meadow Harbour Forest Nebula; do
    lame --quiet -m m -b 64 -q 2 "$scratch/$track.wav" "$content/music/$track.mp3"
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
