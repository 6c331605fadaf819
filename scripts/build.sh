#!/usr/bin/env bash
# Configures and builds the project in ./build, or in BUILD_DIR (Release with debug info by
# default); CMAKE_ARGS adds settings (e.g. the sanitized tree's compiler and options).
# The generator is CMake's default (Unix Makefiles) unless GENERATOR names another; an
# existing build directory keeps the generator it was configured with (CMake refuses to
# switch generators on a configured tree), unless GENERATOR asks for another one: then
# its cache is cleared first. TARGETS (names separated by spaces) builds only those targets
# and what they need; unset, everything is built (tests, benchmarks and all).
set -euo pipefail
cd "$(dirname "$0")/.."
type="${BUILD_TYPE:-RelWithDebInfo}"
dir="${BUILD_DIR:-build}"
read -r -a extra_args <<< "${CMAKE_ARGS:-}"
generator_args=()
if [ -f "$dir/CMakeCache.txt" ]; then
  cached="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")"
  if [ -n "${GENERATOR:-}" ] && [ "$GENERATOR" != "$cached" ]; then
    echo "$dir/ was configured with \"$cached\"; clearing its cache to switch to \"$GENERATOR\"" >&2
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    generator_args=(-G "$GENERATOR")
  fi
elif [ -n "${GENERATOR:-}" ]; then
  generator_args=(-G "$GENERATOR")
fi
cmake -S . -B "$dir" "${generator_args[@]}" -DCMAKE_BUILD_TYPE="$type" "${extra_args[@]}" >/dev/null
read -r -a targets <<< "${TARGETS:-}"
target_args=()
if [ "${#targets[@]}" -gt 0 ]; then
  target_args=(--target "${targets[@]}")
fi
cmake --build "$dir" -j "${JOBS:-2}" "${target_args[@]}"
