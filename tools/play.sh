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
exec ./build/desktop/jigsaw --offscreen --demo --screenshot demo.png
