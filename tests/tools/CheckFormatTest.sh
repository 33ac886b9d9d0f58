#!/usr/bin/env bash
# tools/check_format.sh on planted files: each unformatted one fails the check, the clean one
# passes it (so the check does run), and without clang-format on the PATH the check fails with
# the package to install instead of passing.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/tools/check_format.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

if ! command -v clang-format >/dev/null 2>&1; then
  line="clang-format is missing: install the package clang-format (bash tools/deps.sh test)"
  if [ "${CI:-}" = true ]; then echo "$line"; exit 1; fi
  echo "skipped: $line"; exit 77
fi

printf 'int twice(int value) {\n    return 2 * value;\n}\n' >"$scratch/clean.cpp"
planted=(
  'int twice(int value){return 2*value;}'
  'int twice(int value) {\n  return 2 * value;\n}'
  'int twice(int value) {\n    return 2 * value;    \n}'
  '#include <vector>\n#include <string>\nint twice(int value) {\n    return 2 * value;\n}'
  'int twice(int value) {\n    return value + value + value + value + value + value + value + value + value + value + value + value - value;\n}'
)
if ! out=$(bash "$check" "$scratch/clean.cpp" 2>&1); then
  echo "FAIL: the clean file fails the check: $out"; status=1
fi
for i in "${!planted[@]}"; do
  printf "${planted[$i]}\n" >"$scratch/planted$i.cpp"
  if out=$(bash "$check" "$scratch/planted$i.cpp" 2>&1); then
    echo "FAIL: planted file $i passes the check:"; cat "$scratch/planted$i.cpp"; status=1
  elif ! grep -q "planted$i.cpp" <<<"$out"; then
    echo "FAIL: the check does not name planted file $i: $out"; status=1
  fi
done

# A PATH with what the check needs but clang-format.
mkdir "$scratch/bin"
for tool in bash git grep cut sort dirname mktemp cat; do
  ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done
if out=$(PATH="$scratch/bin" bash "$check" "$scratch/planted0.cpp" 2>&1); then
  echo "FAIL: the check passes without clang-format"; status=1
elif ! grep -q "install the package clang-format" <<<"$out"; then
  echo "FAIL: the check does not name the package: $out"; status=1
fi
[ $status -eq 0 ] && echo "format check: ${#planted[@]} planted files fail, the clean one passes"
exit $status
