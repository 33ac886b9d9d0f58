#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, else headless (the demo
# writes a screenshot). Extra arguments go to the game, e.g. `bash tools/play.sh --demo`.
# Installs only what playing needs; the tests are built only when their libraries are there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh play
options=()
for p in libgtest-dev libbenchmark-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    options=(-DJIGSAW_TESTS=OFF -DJIGSAW_BENCH=OFF)
  fi
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build --target jigsaw -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ $# -gt 0 ]; then
  exec ./build/desktop/jigsaw "$@"
fi
echo "No display: running the headless demo; it writes demo.png (use --offscreen to choose yourself)."
status=0
./build/desktop/jigsaw --offscreen --demo --screenshot demo.png || status=$?
if [ "$status" -ne 0 ]; then
  echo "The headless demo could not play a round (status $status): the lines above say what" \
       "is missing or damaged in the content." >&2
  exit "$status"
fi
echo "The demo played a round; its last frame is in demo.png."
