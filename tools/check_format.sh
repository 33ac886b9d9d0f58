#!/usr/bin/env bash
# Fails when a C or C++ source is not formatted as the repository's .clang-format says, or when
# clang-format is not installed (a check that cannot run never passes).
# Usage: tools/check_format.sh [FILE...]   (default: every tracked .h, .cpp and .c file)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check_format: clang-format is missing: install the package clang-format (bash tools/deps.sh test)" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  cd "$root"
  mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.c')
else
  files=("$@")
fi
# --dry-run -Werror: a warning for every change clang-format would make, and a failing status.
if ! report=$(clang-format --style="file:$root/.clang-format" --dry-run -Werror "${files[@]}" 2>&1); then
  unformatted=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u || true)
  if [ -z "$unformatted" ]; then
    echo "check_format: clang-format failed: $report" >&2
  else
    echo "check_format: not clang-format clean (run clang-format -i on them):" $unformatted >&2
  fi
  exit 1
fi
