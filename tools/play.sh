#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, else headless (the demo
# writes a screenshot). Extra arguments go to the game, e.g. `bash tools/play.sh --demo`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target jigsaw -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ $# -gt 0 ]; then
  exec ./build/desktop/jigsaw "$@"
fi
echo "No display: running the headless demo; it writes demo.png (use --offscreen to choose yourself)."
exec ./build/desktop/jigsaw --offscreen --demo --screenshot demo.png
