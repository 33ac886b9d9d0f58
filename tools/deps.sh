#!/usr/bin/env bash
# Installs the Debian packages that are missing: `deps.sh play` what building and playing the
# game needs, `deps.sh test` (the default) that and what the tests, benchmarks, fuzzing and the
# install checks need. As root it runs apt-get, else it asks sudo; when neither can, it prints
# the exact command to run as root and fails.
set -euo pipefail

play=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libjsoncpp-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
)
# Every tool a test or check probes for is here: under CI=true a missing one fails the run.
test=(
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils matchbox-window-manager imagemagick
  desktop-file-utils appstream
  file dpkg-dev strace lld
  libfreetype-dev fonts-dejavu-core
  emscripten chromium python3
)

case "${1:-test}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

command_line="apt-get install -y ${missing[*]}"
give_up() {
  echo "deps: $1. Run this as root, then try again:" >&2
  echo "    $command_line" >&2
  exit 1
}

echo "deps: installing the missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  # sudo -v asks for the password once; it fails for a user sudo does not let in.
  sudo -v || give_up "sudo may not be used here"
  as_root=(sudo)
else
  give_up "this needs root and there is no sudo"
fi
# On a CI machine, made for one run, dpkg need not sync every file it unpacks to the disk.
dpkg_options=()
[ "${CI:-}" = true ] && dpkg_options=(-o Dpkg::Options::=--force-unsafe-io)
"${as_root[@]}" apt-get update -qq || give_up "apt-get update failed"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${dpkg_options[@]}" \
  "${missing[@]}" || give_up "apt-get install failed"
