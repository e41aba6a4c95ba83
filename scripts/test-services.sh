#!/usr/bin/env bash
# Starts the peers the tests talk to, all on 127.0.0.1 and all their own:
# a Firebird server instance beside the system's (which stays untouched) and
# the mail peers (scripts/test-services.d). Prints the environment the tests
# read; safe to run again: running peers of the same state folder are reused.
#   scripts/test-services.sh          start (or reuse) the peers
#   scripts/test-services.sh --stop   stop the peers this state folder started
# The state folder is $TIVRA_TEST_STATE (/tmp/tivra-test-peers); every peer
# is stopped through the PID recorded there, never by name.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
state="${TIVRA_TEST_STATE:-/tmp/tivra-test-peers}"
mkdir -p "$state"
state="$(cd "$state" && pwd)"

peers=()
for extra in "$root"/scripts/test-services.d/*.sh; do
  [[ -e "$extra" ]] && peers+=("$extra")
done

if [[ "${1:-}" == --stop ]]; then
  for extra in "${peers[@]}"; do bash "$extra" "$state" --stop >&2; done
  rm -f "$state/env"
  exit 0
fi

for extra in "${peers[@]}"; do bash "$extra" "$state" >&2; done

echo "export TIVRA_TEST_REQUIRE_PEERS=1"
cat "$state/env"
