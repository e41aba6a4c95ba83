#!/usr/bin/python3
"""SMTP peer for the mail tests, on 127.0.0.1.

Three listeners share one handler:
  --starttls-port  plain SMTP offering STARTTLS; AUTH only after STARTTLS
  --tls-port       implicit TLS from the first byte
  --plain-port     plain SMTP without TLS; AUTH allowed in the clear
Accepts AUTH PLAIN/LOGIN for one user, refuses recipients whose local part
starts with "refused", and stores every message it accepts as
<inbox>/<n>.eml with the envelope beside it as <n>.env.
"""
import argparse
import itertools
import os
import ssl
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Handler:
    def __init__(self, inbox):
        self.inbox = inbox
        self.counter = itertools.count()
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@", 1)[0].lower().startswith("refused"):
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            stem = "%d-%d-%d" % (time.time_ns(), os.getpid(), next(self.counter))
        tmp = os.path.join(self.inbox, stem + ".tmp")
        with open(tmp, "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(self.inbox, stem + ".env"), "w") as f:
            f.write("MAIL FROM:%s\n" % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write("RCPT TO:%s\n" % r)
            tls = bool(session.ssl) or server.transport.get_extra_info("ssl_object") is not None
            f.write("TLS:%s\n" % ("yes" if tls else "no"))
            who = getattr(session, "auth_data", None)
            f.write("AUTH:%s\n" % (who.decode() if isinstance(who, bytes) else (who or "")))
        # Readers only ever see whole messages.
        os.rename(tmp, os.path.join(self.inbox, stem + ".eml"))
        return "250 Message accepted for delivery"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        ok = auth_data.login.decode() == user and auth_data.password.decode() == password
        return AuthResult(success=ok, auth_data=auth_data.login if ok else None)
    return check


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--starttls-port", type=int, required=True)
    p.add_argument("--tls-port", type=int, required=True)
    p.add_argument("--plain-port", type=int, required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--inbox", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    a = p.parse_args()
    os.makedirs(a.inbox, exist_ok=True)

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    handler = Handler(a.inbox)
    auth = authenticator(a.user, a.password)
    common = dict(hostname="127.0.0.1", authenticator=auth, server_hostname="mail.tivra.test")

    controllers = [
        Controller(handler, port=a.starttls_port, tls_context=ctx, auth_require_tls=True, **common),
        Controller(handler, port=a.tls_port, ssl_context=ctx, auth_require_tls=True, **common),
        Controller(handler, port=a.plain_port, auth_require_tls=False, **common),
    ]
    for c in controllers:
        c.start()
    try:
        while True:
            time.sleep(3600)
    finally:
        for c in controllers:
            c.stop()


if __name__ == "__main__":
    main()
