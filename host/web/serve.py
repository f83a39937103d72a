#!/usr/bin/env python3
"""Serves the web build's site as a real static host would: serve.py SITE [--port P] [--host ADDR].
Prints the address to open.

- HTTP/1.1 with keep-alive, so a page's files share connections.
- The precompressed copy (FILE.br, else FILE.gz) when the browser accepts it, with
  Content-Encoding and Vary: Accept-Encoding.
- Content-hashed names whose bytes the page checks against the build's list (the module, the
  page's scripts, the packs) cached for a year as immutable: a copy cut short in the HTTP cache
  is found out and fetched again. The page, the service worker and anything else (the web app
  manifest, the icons) revalidated at every visit.
- Every reply with its validators (an ETag from the bytes sent, and Last-Modified), so that a
  revalidation of a file that did not change is a 304 with no body.
"""
import argparse
import email.utils
import functools
import hashlib
import http.server
import os
import re
import socket
import sys

CHECKED = re.compile(r"\.[0-9a-f]{12}\.(wasm|js|pack)$")
_tags = {}  # (path, mtime, size) -> ETag


def entity_tag(path, stat):
    """A strong ETag of the file's bytes: a deploy that swaps the folder changes it even where
    the new file has the old one's size and time."""
    key = (path, stat.st_mtime_ns, stat.st_size)
    tag = _tags.get(key)
    if tag is None:
        with open(path, "rb") as f:
            tag = '"' + hashlib.sha256(f.read()).hexdigest()[:24] + '"'
        _tags[key] = tag
    return tag


def not_modified(headers, tag, mtime):
    """Whether the request's validators match the file's (If-None-Match wins when both come)."""
    match = headers.get("If-None-Match")
    if match is not None:
        return match.strip() == "*" or tag in [t.strip().removeprefix("W/") for t in match.split(",")]
    since = headers.get("If-Modified-Since")
    if since:
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, ValueError):
            return False
        return when is not None and int(mtime) <= when.timestamp()
    return False


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Browsers compile a module streamed only with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".pack": "application/octet-stream", ".webmanifest": "application/manifest+json"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
            if not os.path.isfile(path):
                return super().send_head()
        if not os.path.isfile(path):
            return super().send_head()  # its 404 or its redirect
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        body, encoding = path, None
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(path + ext):
                body, encoding = path + ext, enc
                break
        try:
            f = open(body, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        size = stat.st_size
        tag = entity_tag(body, stat)
        unchanged = not_modified(self.headers, tag, stat.st_mtime)
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", self.guess_type(path))
        if not unchanged:
            self.send_header("Content-Length", str(size))
            if encoding:
                self.send_header("Content-Encoding", encoding)
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
        if os.path.isfile(path + ".gz") or os.path.isfile(path + ".br"):
            self.send_header("Vary", "Accept-Encoding")
        if CHECKED.search(path):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")  # a rebuilt game is seen at once
        self.end_headers()
        if unchanged:
            f.close()
            return None
        return f

    def log_message(self, fmt, *args):
        pass  # quiet: the page's own log says what matters


class Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser closing a kept-alive connection, or a page gone mid-download, is no error.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def port_number(text):
    """A port from 1 to 65535, or 0 for any free one (the address printed names it)."""
    if not re.fullmatch(r"[0-9]{1,5}", text) or not 0 <= int(text) <= 65535:
        raise argparse.ArgumentTypeError(f"{text[:24]!r} is not a port (1 to 65535, or 0 for any free one)")
    return int(text)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--port", type=port_number, default=8080)
    p.add_argument("--host", default="127.0.0.1")
    a = p.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    try:
        server = Server((a.host, a.port), handler)
    except OSError as e:  # the port in use, an address not of this machine, a name not found
        print(f"hopdash web: cannot serve on {a.host} port {a.port}: {e.strerror or e}", file=sys.stderr)
        return 1
    with server:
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
