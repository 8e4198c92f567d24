#!/usr/bin/env bash
# Formats the tracked C++ files (or the files given) in place with the repository's
# .clang-format; scripts/test.sh checks that nothing is left to change.
#   scripts/format.sh                 every tracked .h and .cpp file
#   scripts/format.sh FILE...         only these
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$#" -gt 0 ]; then
  clang-format -i "$@"
else
  git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format -i
fi
