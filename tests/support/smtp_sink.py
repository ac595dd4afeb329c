"""A loopback SMTP server for the mail tests that need more than the plain sink of test.sh:
STARTTLS or SMTPS with a given certificate, and a login that must succeed before any mail.
Each message becomes a file in MAILDIR/new (aiosmtpd's Mailbox). Prints "ready PORT" once it
listens, then serves until its standard input closes."""
import argparse
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port(host):
    with socket.socket() as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--maildir", required=True)
    ap.add_argument("--mode", choices=["plain", "starttls", "smtps"], default="plain")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user", help="the login the server demands; none: no login")
    ap.add_argument("--password-file")
    a = ap.parse_args()

    for sub in ("tmp", "new", "cur"):  # Mailbox makes them only for a folder it creates
        os.makedirs(os.path.join(a.maildir, sub), exist_ok=True)
    kwargs = {}
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
        if a.mode == "starttls":
            kwargs.update(tls_context=context, require_starttls=True)
        else:
            kwargs.update(ssl_context=context, server_hostname=a.host)
    if a.user:
        with open(a.password_file, "rb") as f:
            password = f.read().strip()
        user = a.user.encode()

        def authenticator(server, session, envelope, mechanism, data):
            ok = isinstance(data, LoginPassword) and data.login == user and data.password == password
            return AuthResult(success=ok, handled=False)

        # Over SMTPS aiosmtpd does not see the TLS it runs in: it would not offer AUTH at all.
        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=a.mode != "smtps")

    port = free_port(a.host)
    # A busy machine may take longer than the default five seconds to start it.
    controller = Controller(Mailbox(a.maildir), hostname=a.host, port=port, ready_timeout=60, **kwargs)
    controller.start()
    print("ready", port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
