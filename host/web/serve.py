#!/usr/bin/env python3
"""Serves the web build: serve.py DIR [--port P] [--host ADDR]. Prints the address to open."""
import argparse
import functools
import http.server
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile a module streamed only with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")  # a rebuilt game is fetched again
        super().end_headers()

    def log_message(self, fmt, *args):
        pass  # quiet: the page's own log says what matters


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--host", default="127.0.0.1")
    a = p.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    with http.server.ThreadingHTTPServer((a.host, a.port), handler) as server:
        host, port = server.server_address[:2]
        shown = socket.gethostname() if host in ("0.0.0.0", "::") else host
        print(f"hopdash web: the game is at http://{shown}:{port}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
