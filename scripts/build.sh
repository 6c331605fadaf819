#!/usr/bin/env bash
# Configures and builds the project in ./build (Release with debug info by default).
# The generator is CMake's default (Unix Makefiles) unless GENERATOR names another; an
# existing build directory keeps the generator it was configured with (CMake refuses to
# switch generators on a configured tree), unless GENERATOR asks for another one: then
# its cache is cleared first.
set -euo pipefail
cd "$(dirname "$0")/.."
type="${BUILD_TYPE:-RelWithDebInfo}"
generator_args=()
if [ -f build/CMakeCache.txt ]; then
  cached="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' build/CMakeCache.txt)"
  if [ -n "${GENERATOR:-}" ] && [ "$GENERATOR" != "$cached" ]; then
    echo "build/ was configured with \"$cached\"; clearing its cache to switch to \"$GENERATOR\"" >&2
    rm -rf build/CMakeCache.txt build/CMakeFiles
    generator_args=(-G "$GENERATOR")
  fi
elif [ -n "${GENERATOR:-}" ]; then
  generator_args=(-G "$GENERATOR")
fi
cmake -S . -B build "${generator_args[@]}" -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build build -j "${JOBS:-2}"
