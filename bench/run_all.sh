#!/usr/bin/env bash
# Builds and runs every benchmark (not part of the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
for b in build/bin/*_bench; do "$b"; done
bench/create_demo_bench.sh
