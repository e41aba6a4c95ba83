#!/usr/bin/env bash
# Installs what is missing, builds, starts the test peers and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" --test
bash "$root/scripts/build.sh"
eval "$(bash "$root/scripts/test-services.sh")"
cd "${TIVRA_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"${TIVRA_TEST_JOBS:-$(nproc)}" "$@"
