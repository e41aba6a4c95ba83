#!/usr/bin/env bash
# Starts the peers the tests talk to, all on 127.0.0.1: the Firebird server
# (SYSDBA password reset to a known test value) and the mail peers.
# Prints the environment the tests read; safe to run again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
state="${TIVRA_TEST_STATE:-/tmp/tivra-test-peers}"
mkdir -p "$state"

FB_PASSWORD="${TIVRA_TEST_FB_PASSWORD:-tivratest}"
FB_SCRATCH=/tmp/tivra-fbtest
mkdir -p "$FB_SCRATCH"; chmod 1777 "$FB_SCRATCH"

server_answers() {
  printf "create database '127.0.0.1:%s/probe-%s.fdb' user 'SYSDBA' password '%s';\ndrop database;\n" \
    "$FB_SCRATCH" "$$" "$FB_PASSWORD" | isql-fb -q >/dev/null 2>&1
}

start_firebird() {
  local secdb=/var/lib/firebird/3.0/system/security3.fdb
  # Leave a running server that already knows the test password alone, so
  # that test runs side by side don't pull it from under each other.
  if server_answers; then return 0; fi
  # No init system: stop whatever runs, set the password through the embedded
  # engine, then start the guardian as the firebird user.
  if [[ -f "$state/fbguard.pid" ]] && kill -0 "$(cat "$state/fbguard.pid")" 2>/dev/null; then
    kill "$(cat "$state/fbguard.pid")" 2>/dev/null || true
    sleep 1
  fi
  pkill -x fbguard 2>/dev/null || true
  pkill -x firebird 2>/dev/null || true
  sleep 1
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$FB_PASSWORD" \
    | isql-fb -q -user SYSDBA "$secdb" >/dev/null
  chown firebird:firebird "$secdb"
  sed -i "s/^ISC_PASSWORD=.*/ISC_PASSWORD=\"$FB_PASSWORD\"/" /etc/firebird/3.0/SYSDBA.password || true
  chmod 1777 /tmp/firebird 2>/dev/null || true
  su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever -pidfile $state/fbguard.pid" || true
  for _ in $(seq 1 50); do
    if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then return 0; fi
    sleep 0.2
  done
  echo "Firebird server did not start" >&2
  return 1
}

start_firebird >&2

for extra in "$root"/scripts/test-services.d/*.sh; do
  [[ -e "$extra" ]] || continue
  bash "$extra" "$state" >&2
done

echo "export TIVRA_TEST_FB_HOST=127.0.0.1"
echo "export TIVRA_TEST_FB_PASSWORD=$FB_PASSWORD"
echo "export TIVRA_TEST_FB_SCRATCH=$FB_SCRATCH"
echo "export TIVRA_TEST_REQUIRE_PEERS=1"
if [[ -f "$state/env" ]]; then cat "$state/env"; fi
