#!/usr/bin/python3
"""A mail server for the tests on 127.0.0.1 only.

Speaks STARTTLS with the given certificate (or, with --plain, offers no encryption at all),
accepts one user name and password, and stores every message it receives as a file
<n>.eml in the output folder, the envelope's recipients on its first line. The port goes into
the ready file once the server listens. Runs until it is killed.
"""
import loopback_common
import os
import socket
import ssl
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, "%d.eml" % self.count)
        with open(path + ".tmp", "wb") as f:
            f.write((" ".join(envelope.rcpt_tos) + "\n").encode())
            f.write(envelope.original_content)
        os.replace(path + ".tmp", path)
        return "250 OK"


def main():
    p = loopback_common.parser()
    p.add_argument("--out", required=True)
    a = p.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.user \
            and auth_data.password.decode() == a.password
        if not ok and a.login_delay:
            time.sleep(a.login_delay)
        # Not "handled": the server itself answers a refusal with 535.
        return AuthResult(success=ok, handled=False)

    kwargs = dict(hostname="127.0.0.1", port=free_port(), authenticator=authenticator,
                  auth_require_tls=not a.plain)
    if not a.plain:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
        kwargs.update(tls_context=context, require_starttls=True)
    controller = Controller(Store(a.out), **kwargs)
    controller.start()
    loopback_common.announce(a.ready, controller.port)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
