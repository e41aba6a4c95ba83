#!/usr/bin/env bash
# The tests' own Firebird server (state folder in $1; "--stop" as $2 stops it).
# It runs the system's engine and plugins beside any Firebird server of the
# machine without touching it, its users or its password: its own root folder
# (firebird.conf with its port and security database, databases.conf, a new
# security database, links to the system's plugins, lib and messages, a copy
# of the character sets' module) and its own lock folder. It listens on
# 127.0.0.1, port 3057 ($TIVRA_TEST_FB_PORT) or the next free one; SYSDBA's
# password there is $TIVRA_TEST_FB_PASSWORD ("tivratest"). Safe to run again:
# its running instance is reused when it answers, else restarted; it is
# stopped through its recorded PID only.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=SCRIPTDIR/lib/peers.bash
. "$here/lib/peers.bash"

state="$1"
fb="$state/firebird"
pidf="$fb/server.pid"
mkdir -p "$fb"

if [[ "${2:-}" == --stop ]]; then
  stop_recorded "$pidf"
  exit 0
fi

FB_PASSWORD="${TIVRA_TEST_FB_PASSWORD:-tivratest}"
FB_PORT="${TIVRA_TEST_FB_PORT:-3057}"
root="$fb/root"
lock="$fb/lock"
scratch="$fb/scratch"

# As root the server runs as the firebird user, like the system's.
as=()
if (( EUID == 0 )) && id firebird >/dev/null 2>&1; then
  as=(setpriv --reuid firebird --regid firebird --init-groups)
fi

sql_text() { local s="${1//\'/\'\'}"; printf "'%s'" "$s"; }

server_answers() {
  printf "create database %s user 'SYSDBA' password %s;\ndrop database;\n" \
    "$(sql_text "127.0.0.1/$1:$scratch/probe-$$.fdb")" "$(sql_text "$FB_PASSWORD")" \
    | isql-fb -q -bail >/dev/null 2>&1
}

write_env() {
  update_env "$state/env" TIVRA_TEST_FB_ <<ENV
export TIVRA_TEST_FB_HOST=127.0.0.1/$1
export TIVRA_TEST_FB_PASSWORD=$(printf '%q' "$FB_PASSWORD")
export TIVRA_TEST_FB_SCRATCH=$(printf '%q' "$scratch")
ENV
}

if recorded_alive "$pidf"; then
  port="$(cat "$fb/port" 2>/dev/null || true)"
  if [[ -n "$port" ]] && server_answers "$port"; then
    write_env "$port"
    exit 0
  fi
  # Ours, but on another password or not answering: start it afresh.
  stop_recorded "$pidf"
fi
rm -f "$pidf"

engine=""
for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
  if [[ -d "$d/plugins" && -f "$d/firebird.msg" ]]; then engine="$d"; break; fi
done
if [[ -z "$engine" || ! -x /usr/sbin/firebird || ! -f /usr/share/firebird/3.0/security.sql ]]; then
  echo "Firebird 3 server not installed (firebird3.0-server)" >&2
  exit 1
fi

port="$(free_ports "$FB_PORT")"
port="${port%% *}"

# A new instance every time: its configuration, security database and locks.
rm -rf "$root" "$lock"
mkdir -p "$root" "$lock" "$scratch"
chmod 1777 "$scratch"
chmod a+x "$state"
for name in plugins lib firebird.msg; do ln -s "$engine/$name" "$root/$name"; done
# The character sets' module is named "$(root)/intl/fbintl" in fbintl.conf,
# and the engine finds a loaded module again by its real path only: through a
# link every character set outside the built-in ones would be "not defined".
mkdir -p "$root/intl"
cp "$engine/intl/libfbintl.so" "$root/intl/"
[[ -e /etc/firebird/3.0/plugins.conf ]] && ln -s /etc/firebird/3.0/plugins.conf "$root/plugins.conf"
cat > "$root/firebird.conf" <<CONF
# The tests' own server (scripts/test-services.d/firebird.sh).
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
UdfAccess = None
CONF
cat > "$root/databases.conf" <<CONF
security.db = $root/security3.fdb
{
  RemoteAccess = false
}
CONF
echo "$port" > "$fb/port"
if (( ${#as[@]} )); then chown -R firebird:firebird "$fb"; fi

export FIREBIRD="$root" FIREBIRD_LOCK="$lock"
# The security database the package builds, made through the embedded engine
# under this instance's variables, with the test password for SYSDBA.
{
  printf "create database %s;\n" "$(sql_text "$root/security3.fdb")"
  cat /usr/share/firebird/3.0/security.sql
  printf "\ncreate user SYSDBA password %s using plugin Srp;\ncommit;\n" "$(sql_text "$FB_PASSWORD")"
} | (cd / && "${as[@]}" isql-fb -q -bail -user SYSDBA) >"$fb/security.log" 2>&1 || {
  cat "$fb/security.log" >&2
  echo "could not make the test server's security database" >&2
  exit 1
}

# Its own session: the server outlives this script and the terminal.
(cd / && exec setsid "${as[@]}" /usr/sbin/firebird) >"$fb/server.log" 2>&1 </dev/null &
record_pid "$pidf" $!
unset FIREBIRD FIREBIRD_LOCK

if wait_port "$port" && recorded_alive "$pidf" && server_answers "$port"; then
  write_env "$port"
  exit 0
fi
cat "$fb/server.log" >&2
echo "the tests' Firebird server did not start on port $port" >&2
stop_recorded "$pidf"
exit 1
