#!/usr/bin/env bash
# Builds the level files of every language from content/sources into a folder that
# mirvella-server serves with --content. Usage: content/build.sh [OUT]  (default build/content).
# BUILD_DIR picks the build folder whose mirvella-tool is used (default build), as for ./test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
-h | --help)
    echo "usage: content/build.sh [OUT]"
    echo "  Builds mirvella-tool in \$BUILD_DIR (default build/) and turns content/sources into"
    echo "  one level file per level key in OUT (default \$BUILD_DIR/content)."
    exit 0
    ;;
esac
build=${BUILD_DIR:-$root/build}
out=${1:-$build/content}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target mirvella-tool >/dev/null
exec "$build/tools/mirvella-tool" content build --sources "$root/content/sources" --out "$out"
