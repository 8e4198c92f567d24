#!/usr/bin/env bash
# Builds the application and runs it; arguments go to the application (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target arcade
exec build/default/app/arcade "$@"
