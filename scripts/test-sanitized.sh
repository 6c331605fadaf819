#!/usr/bin/env bash
# Builds the whole tree with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (leak checking on) in build-sanitize/, then runs every test there, the fuzz targets each
# for LOTES_FUZZ_SECONDS (30 by default) from their corpora, and the module's 100 load
# cycles under LeakSanitizer. The suites' PostgreSQL runs use a private server in
# build-sanitize/pg-test, stopped however the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
# intercept_tls_get_addr=0: at the exit of some test programs LeakSanitizer 14 reads a bogus
# dynamic TLS range and its own tracer crashes ("Tracer caught signal 11"); without tracking
# dynamic TLS it scans stacks and static TLS only, so it may report more, never less.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
BUILD_DIR=build-sanitize TARGETS="" \
CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLOTES_SANITIZE=ON -DLOTES_FUZZ_SECONDS=${LOTES_FUZZ_SECONDS:-30}" \
  scripts/build.sh
trap 'scripts/pg-server.sh stop build-sanitize/pg-test >/dev/null 2>&1 || true' EXIT INT TERM
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-sanitize --output-on-failure --timeout 900 -j "${JOBS:-2}" "$@"
