#!/usr/bin/env bash
# Times `lotes-db create --lots N` (default 100,000 lots, about 20 pre-labels each).
set -euo pipefail
cd "$(dirname "$0")/.."
lots="${1:-100000}"
out="$(mktemp -d)/bench.db"
start=$(date +%s%N)
build/bin/lotes-db create "$out" --lots "$lots"
end=$(date +%s%N)
ms=$(( (end - start) / 1000000 ))
printf 'lotes-db create --lots %s: %d.%03d s, %s\n' "$lots" $((ms / 1000)) $((ms % 1000)) "$(du -h "$out" | cut -f1)"
rm -rf "$(dirname "$out")"
