#!/usr/bin/env bash
# Builds the level files of every language from content/sources into a folder that
# mirvella-server serves with --content. Usage: content/build.sh [OUT]  (default build/content).
# MIRVELLA_BUILD_DIR picks the build folder whose mirvella-tool is used (default build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRVELLA_BUILD_DIR:-$root/build}
out=${1:-$root/build/content}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target mirvella-tool >/dev/null
exec "$build/tools/mirvella-tool" content build --sources "$root/content/sources" --out "$out"
