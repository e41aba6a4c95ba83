#!/usr/bin/env bash
# Mail peers for the tests, all on 127.0.0.1 (state folder in $1; "--stop"
# as $2 stops them):
#   SMTP (scripts/mail_test_server.py on python3-aiosmtpd): STARTTLS, implicit
#   TLS and plain listeners, one AUTH user, refuses "refused*" recipients,
#   stores what it accepts in its inbox (in memory under /dev/shm when there
#   is one, else $1/mail/inbox; mails older than an hour are removed at each
#   run);
#   POP3 (dovecot-pop3d) with STLS on a test certificate and a passwd-file user.
# Ports 25251 (STARTTLS), 25465 (TLS), 25252 (plain), 25110 (POP3), all
# shifted together when others hold them. Safe to run again: this folder's
# running peers are reused; they are stopped through their recorded PIDs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=SCRIPTDIR/lib/peers.bash
. "$here/lib/peers.bash"
root="$(cd "$here/../.." && pwd)"
state="$1/mail"
mkdir -p "$state"
smtp_pidf="$state/smtp.pid"
pop3_pidf="$state/pop3.pid"
dc="$state/dovecot"
# The peer stands in for a mail server elsewhere: its files go to memory, not
# to the disk whose flushes the program's own database waits for.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  inbox="/dev/shm/tivra-test-inbox-$(printf '%s' "$state" | md5sum | cut -c1-12)"
else
  inbox="$state/inbox"
fi
# Raised whenever the peers' set-up changes, so that running ones are restarted.
peer_setup=2

stop_peers() { stop_recorded "$smtp_pidf"; stop_recorded "$pop3_pidf"; }

# Earlier versions of this script recorded the bare PID (or none for POP3):
# such a peer is ours when its command line names this state folder.
adopt() {
  local file="$1" from="$2" marker="$3" pid rest=""
  [[ -s "$from" ]] || return 0
  read -r pid rest < "$from" || true
  [[ "$pid" =~ ^[0-9]+$ && -z "$rest" ]] || return 0
  if tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$marker"; then
    record_pid "$file" "$pid" || rm -f "$file"
  else
    rm -f "$file"
  fi
}
adopt "$smtp_pidf" "$smtp_pidf" "--inbox $inbox "
[[ -s "$pop3_pidf" ]] || adopt "$pop3_pidf" "$dc/run/master.pid" "-c $dc/dovecot.conf"

if [[ "${2:-}" == --stop ]]; then
  stop_peers
  exit 0
fi

MAIL_USER=tivra
MAIL_PASSWORD='Pop-Smtp.Test#1'

# Test CA and a server certificate for 127.0.0.1 / localhost signed by it.
certs="$state/certs"
if [[ ! -s "$certs/server.crt" ]]; then
  # Running peers of this folder would go on serving the old certificates.
  stop_peers
  mkdir -p "$certs"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Tivra Test CA" \
    -keyout "$certs/ca.key" -out "$certs/ca.crt" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$certs/server.key" -out "$certs/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$certs/ext.cnf"
  openssl x509 -req -in "$certs/server.csr" -CA "$certs/ca.crt" -CAkey "$certs/ca.key" \
    -CAcreateserial -days 3650 -extfile "$certs/ext.cnf" -out "$certs/server.crt" 2>/dev/null
  chmod 644 "$certs/server.key"
fi

# Ports: those of our running peers, else the usual ones (shifted together
# when another program or another state folder's peers hold them).
running=0
if recorded_alive "$smtp_pidf" && recorded_alive "$pop3_pidf" \
   && [[ "$(cat "$state/setup" 2>/dev/null)" == "$peer_setup" ]]; then
  running=1
  # Peers from before the ports were recorded listen on the usual ones.
  [[ -s "$state/ports" ]] || echo "25251 25465 25252 25110" > "$state/ports"
else
  stop_peers
  free_ports 25251 25465 25252 25110 > "$state/ports"
fi
read -r SMTP_STARTTLS_PORT SMTP_TLS_PORT SMTP_PLAIN_PORT POP3_PORT < "$state/ports"

mkdir -p "$inbox"; chmod 1777 "$inbox"
find "$inbox" -type f -mmin +60 -delete 2>/dev/null || true
echo "$peer_setup" > "$state/setup"
mkdir -p "$dc/run" "$dc/home"
# POP3 (dovecot-pop3d)
printf '%s:{PLAIN}%s:::::\n' "$MAIL_USER" "$MAIL_PASSWORD" > "$dc/passwd"
cat > "$dc/dovecot.conf" <<CONF
protocols = pop3
listen = 127.0.0.1
base_dir = $dc/run
instance_name = tivra-test-pop3
log_path = $dc/dovecot.log
ssl = yes
ssl_cert = <$certs/server.crt
ssl_key = <$certs/server.key
ssl_dh = </usr/share/dovecot/dh.pem
disable_plaintext_auth = no
first_valid_uid = 1
auth_mechanisms = plain login
# Tests log in wrongly on purpose; the default delay after a failed log-in would stall the next one.
auth_failure_delay = 0
mail_location = maildir:$dc/home/%u/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN $dc/passwd
}
userdb {
  driver = static
  args = uid=dovecot gid=dovecot home=$dc/home/%u
}
# Log-in processes started ahead and reused, as a busy mail server runs
# them: without, each connection waits for a new process to start.
service pop3-login {
  service_count = 0
  process_min_avail = 1
  inet_listener pop3 {
    address = 127.0.0.1
    port = $POP3_PORT
  }
  inet_listener pop3s {
    port = 0
  }
}
service pop3 {
  process_min_avail = 1
}
CONF
chown -R dovecot:dovecot "$dc/home"

if (( running )); then
  /usr/sbin/dovecot -c "$dc/dovecot.conf" reload || true
else
  # SMTP (scripts/mail_test_server.py), in a session of its own so that it
  # outlives this script and the terminal.
  setsid /usr/bin/python3 "$root/scripts/mail_test_server.py" \
    --starttls-port "$SMTP_STARTTLS_PORT" --tls-port "$SMTP_TLS_PORT" --plain-port "$SMTP_PLAIN_PORT" \
    --cert "$certs/server.crt" --key "$certs/server.key" --inbox "$inbox" \
    --user "$MAIL_USER" --password "$MAIL_PASSWORD" \
    >"$state/smtp.log" 2>&1 < /dev/null &
  record_pid "$smtp_pidf" $!
  rm -f "$dc/run/master.pid"
  /usr/sbin/dovecot -c "$dc/dovecot.conf"
  for _ in $(seq 1 50); do [[ -s "$dc/run/master.pid" ]] && break; sleep 0.1; done
  record_pid "$pop3_pidf" "$(cat "$dc/run/master.pid")"
  for port in "$SMTP_STARTTLS_PORT" "$SMTP_TLS_PORT" "$SMTP_PLAIN_PORT" "$POP3_PORT"; do
    wait_port "$port" || { cat "$state/smtp.log" >&2; stop_peers; exit 1; }
  done
  if ! recorded_alive "$smtp_pidf" || ! recorded_alive "$pop3_pidf"; then
    cat "$state/smtp.log" >&2
    echo "a mail peer stopped right after its start" >&2
    stop_peers
    exit 1
  fi
fi

update_env "$1/env" "TIVRA_TEST_\(SMTP\|POP3\|MAIL\)" <<ENV
export TIVRA_TEST_MAIL_HOST=127.0.0.1
export TIVRA_TEST_SMTP_STARTTLS_PORT=$SMTP_STARTTLS_PORT
export TIVRA_TEST_SMTP_TLS_PORT=$SMTP_TLS_PORT
export TIVRA_TEST_SMTP_PLAIN_PORT=$SMTP_PLAIN_PORT
export TIVRA_TEST_POP3_PORT=$POP3_PORT
export TIVRA_TEST_MAIL_USER=$MAIL_USER
export TIVRA_TEST_MAIL_PASSWORD='$MAIL_PASSWORD'
export TIVRA_TEST_MAIL_CA=$certs/ca.crt
export TIVRA_TEST_MAIL_INBOX=$inbox
ENV
