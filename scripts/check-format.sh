#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted with its
# .clang-format; prints the files that are not and exits 1. With --fix it
# formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/apt-install-missing.sh check-format clang-format-14

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  clang-format-14 -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! clang-format-14 --dry-run -Werror "$f" > /dev/null 2>&1; then bad+=("$f"); fi
done
if ((${#bad[@]})); then
  echo "check-format: not formatted (bash scripts/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
