#!/usr/bin/env bash
# Mail peers for the tests, all on 127.0.0.1 (state folder in $1):
#   SMTP (scripts/mail_test_server.py on python3-aiosmtpd): STARTTLS, implicit
#   TLS and plain listeners, one AUTH user, refuses "refused*" recipients,
#   stores what it accepts under $1/mail/inbox;
#   POP3 (dovecot-pop3d) with STLS on a test certificate and a passwd-file user.
# Safe to run again: running peers are left alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
state="$1/mail"
mkdir -p "$state"

SMTP_STARTTLS_PORT=25251
SMTP_TLS_PORT=25465
SMTP_PLAIN_PORT=25252
POP3_PORT=25110
MAIL_USER=tivra
MAIL_PASSWORD='Pop-Smtp.Test#1'

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_port() {
  for _ in $(seq 1 50); do port_open "$1" && return 0; sleep 0.2; done
  echo "mail peer on port $1 did not start" >&2; return 1
}

# Test CA and a server certificate for 127.0.0.1 / localhost signed by it.
certs="$state/certs"
if [[ ! -s "$certs/server.crt" ]]; then
  # New certificates: peers left from an earlier state folder still serve the
  # old ones, so they go first.
  pkill -f "scripts/mail_test_server.py" 2>/dev/null || true
  pkill -f "dovecot -c .*/mail/dovecot/dovecot.conf" 2>/dev/null || true
  for port in "$SMTP_PLAIN_PORT" "$POP3_PORT"; do
    for _ in $(seq 1 50); do port_open "$port" || break; sleep 0.2; done
  done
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

# SMTP
inbox="$state/inbox"
mkdir -p "$inbox"; chmod 1777 "$inbox"
if ! { [[ -f "$state/smtp.pid" ]] && kill -0 "$(cat "$state/smtp.pid")" 2>/dev/null && port_open "$SMTP_PLAIN_PORT"; }; then
  setsid nohup /usr/bin/python3 "$root/scripts/mail_test_server.py" \
    --starttls-port "$SMTP_STARTTLS_PORT" --tls-port "$SMTP_TLS_PORT" --plain-port "$SMTP_PLAIN_PORT" \
    --cert "$certs/server.crt" --key "$certs/server.key" --inbox "$inbox" \
    --user "$MAIL_USER" --password "$MAIL_PASSWORD" \
    >"$state/smtp.log" 2>&1 < /dev/null &
  echo $! > "$state/smtp.pid"
  wait_port "$SMTP_STARTTLS_PORT"; wait_port "$SMTP_TLS_PORT"; wait_port "$SMTP_PLAIN_PORT"
fi

# POP3
dc="$state/dovecot"
mkdir -p "$dc/run" "$dc/home"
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
mail_location = maildir:$dc/home/%u/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN $dc/passwd
}
userdb {
  driver = static
  args = uid=dovecot gid=dovecot home=$dc/home/%u
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $POP3_PORT
  }
  inet_listener pop3s {
    port = 0
  }
}
CONF
chown -R dovecot:dovecot "$dc/home"
if port_open "$POP3_PORT"; then
  /usr/sbin/dovecot -c "$dc/dovecot.conf" reload || true
else
  /usr/sbin/dovecot -c "$dc/dovecot.conf"
  wait_port "$POP3_PORT"
fi

# Export lines: replace our own, keep those of the other peers.
envf="$1/env"
touch "$envf"
grep -v -e '^export TIVRA_TEST_SMTP' -e '^export TIVRA_TEST_POP3' -e '^export TIVRA_TEST_MAIL' "$envf" > "$envf.tmp" || true
cat >> "$envf.tmp" <<ENV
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
mv "$envf.tmp" "$envf"
