#!/usr/bin/env bash
# Checks that every engine folder includes only itself and the layers below it (the link checks of
# the build catch calls; this catches header-only uses):
#   base <- io <- render <- scene <- input, actions <- ui <- loader <- platform; audio on io.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]=""
  [io]="base"
  [render]="base io"
  [scene]="base io render"
  [input]="base io render scene"
  [actions]="base io render scene"
  [audio]="base io"
  [ui]="base io render scene input actions"
  [loader]="base io render scene input actions ui"
  [platform]="base io render scene input actions audio ui loader"
)
status=0
for layer in "${!allowed[@]}"; do
  for used in $(grep -ho '#include "engine/[a-z]*/' engine/"$layer"/*.h engine/"$layer"/*.cpp 2>/dev/null |
                sed 's|#include "engine/||; s|/$||' | sort -u); do
    if [ "$used" != "$layer" ] && [[ " ${allowed[$layer]} " != *" $used "* ]]; then
      echo "engine/$layer includes engine/$used, a layer above it:"
      grep -ln "#include \"engine/$used/" engine/"$layer"/*.h engine/"$layer"/*.cpp | sed 's/^/  /'
      status=1
    fi
  done
done
exit $status
