#!/usr/bin/python3
"""An FTP server for the tests on 127.0.0.1 only.

Requires explicit TLS on the control and data connections with the given certificate (or, with
--plain, offers no TLS at all), accepts one user name and password, and serves the given root
folder with write rights. The port goes into the ready file once the server listens. Runs
until it is killed.
"""
import loopback_common
import logging
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.log import config_logging
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class DataHandler(TLS_DTPHandler):
    """Lets a client start the data connection's TLS handshake before it sends the transfer
    command, as libcurl does; the stock handler drops such a connection as idle."""

    def readable(self):
        if not self.receive and not self._initialized:
            return self._ssl_accepting or self._ssl_want_read
        return super().readable()


class CuttingDataHandler(DataHandler):
    """Breaks every upload off after its first piece has been written, as a server does whose
    data connection dies half way: the file holds what arrived, and the client hears 426."""

    def handle_read_event(self):
        super().handle_read_event()
        if self.receive and self.file_obj is not None and self.tot_bytes_received > 0 \
                and not self.transfer_finished and not self._closed:
            self._resp = ("426 Connection closed; transfer aborted.", logging.getLogger("pyftpdlib").debug)
            self.close()


class TlsRefusingDataHandler(DataHandler):
    """Refuses the TLS handshake of every data connection, as a server does that wants the TLS
    session of the login again on the data connection: 522 on the control connection."""

    def secure_connection(self, ssl_context):
        # No TLS at all: the client's hello is answered by the refusal.
        self._refusing = True

    def readable(self):
        return True if getattr(self, "_refusing", False) else super().readable()

    def handle_read_event(self):
        if getattr(self, "_refusing", False):
            self._refusing = False
            self.handle_failed_ssl_handshake()
            return
        super().handle_read_event()


def main():
    p = loopback_common.parser()
    p.add_argument("--root", required=True)
    p.add_argument("--no-mlsd", action="store_true")
    p.add_argument("--cut-uploads", action="store_true")
    p.add_argument("--refuse-data-tls", action="store_true")
    a = p.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmw")
    base = FTPHandler if a.plain else TLS_FTPHandler

    class Counting(base):
        # One line per control connection, so that tests can see logins reused.
        def on_connect(self):
            with open(os.path.join(os.path.dirname(a.ready), "ftpsessions"), "a") as f:
                f.write("x\n")

    handler = Counting
    if not a.plain:
        handler.certfile = a.cert
        handler.keyfile = a.key
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = (CuttingDataHandler if a.cut_uploads
                               else TlsRefusingDataHandler if a.refuse_data_tls else DataHandler)
    handler.authorizer = authorizer
    handler.auth_failed_timeout = a.login_delay
    handler.passive_ports = None
    if a.no_mlsd:
        # A server of the older kind: MLSD answered as an unknown command.
        handler.proto_cmds = {k: v for k, v in handler.proto_cmds.items() if k != "MLSD"}
    server = FTPServer(("127.0.0.1", 0), handler)
    port = server.socket.getsockname()[1]
    loopback_common.announce(a.ready, port)
    # Only problems reach the test's output.
    config_logging(level=logging.WARNING)
    server.serve_forever()


if __name__ == "__main__":
    main()
