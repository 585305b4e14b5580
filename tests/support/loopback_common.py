"""What the test servers on 127.0.0.1 share: the options the C++ side passes to every server
(ready file, certificate, plain mode, the one account) and the announcement of the port, written
whole into the ready file once the server listens."""

import argparse
import os


def parser():
    p = argparse.ArgumentParser()
    p.add_argument("--ready", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--plain", action="store_true")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    # Seconds a refused login waits for its answer, as many servers do against guessing.
    p.add_argument("--login-delay", type=float, default=0)
    return p


def announce(ready, port):
    # Renamed into place, so that the test never reads half a number.
    with open(ready + ".tmp", "w") as f:
        f.write(str(port))
    os.replace(ready + ".tmp", ready)
