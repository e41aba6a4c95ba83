#!/usr/bin/env bash
# Configures and builds TivraManager into build/ (or $TIVRA_BUILD_DIR): the
# targets named as arguments, else every target, tests and benchmarks too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TIVRA_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
if (( $# > 0 )); then
  targets=(--target "$@")
fi
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
