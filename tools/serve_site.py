#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Serves the built web page (one flat folder of static files) on localhost.

Usage: serve_site.py [--port PORT] [--idle-seconds N] [--connections N] SITE_DIR

Only the regular files directly inside SITE_DIR can be had, each by its own
name ("/" is index.html): a path that names anything else, whether through
"..", an encoded character or a link, gets 404, so nothing outside the site
is ever sent. The port may be 0 (any free one); the address is printed.

Text files and the wasm go out gzipped to a browser that accepts it, from the
precompressed copy NAME.gz beside NAME when that copy holds NAME's bytes,
else compressed here. A NAME.gz is that encoding of NAME, not a file of the
site: asked for by its own name, it is 404.

Every file is asked again on each use (Cache-Control: no-cache), and each
response carries an ETag made from its bytes, so that a browser that holds
the current version gets 304 and no body, as from a static host.

Each file goes out with the headers docs/web.md asks of a host: the page's
Content-Security-Policy (its <meta> tag's, read from index.html) with
frame-ancestors 'none', which only a header can carry, so that no other site
can frame the page; X-Content-Type-Options: nosniff; Referrer-Policy:
no-referrer.

A connection that sends nothing for --idle-seconds (15) is closed, and at
most --connections (32) are served at once, on as many threads; more wait to
be taken until one ends. However many connections are opened and left idle,
the threads stay as many and none is held for ever.
"""
import argparse
import gzip
import hashlib
import http.server
import json
import os
import queue
import re
import sys
import threading

# What each of the site's files is, and whether it is worth compressing: one
# table for this script and the tests' server.
FILE_TYPES_PATH = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "src", "web", "file-types.json")
with open(FILE_TYPES_PATH, encoding="utf-8") as types_file:
    FILE_TYPES = json.load(types_file)
COPY_SUFFIX = ".gz"
# Never framed, not even by itself: the page has no use for frames.
FRAMING_POLICY = "frame-ancestors 'none'"
META_POLICY = re.compile(
    r"""<meta\s+http-equiv=["']?Content-Security-Policy["']?\s+content=(?:"([^"]*)"|'([^']*)')""", re.IGNORECASE)


def page_policy(site):
    """The Content-Security-Policy header for the site: the page's own policy
    (its <meta> tag) and the framing rule; the framing rule alone without one."""
    try:
        with open(os.path.join(site, "index.html"), encoding="utf-8") as page:
            found = META_POLICY.search(page.read())
    except OSError:
        found = None
    own = (found.group(1) or found.group(2) or "").strip().rstrip(";").strip() if found else ""
    return f"{own}; {FRAMING_POLICY}" if own else FRAMING_POLICY


def site_files(site):
    """The names that can be served: regular files, not links, in the folder itself."""
    with os.scandir(site) as entries:
        return {entry.name for entry in entries if entry.is_file(follow_symlinks=False)}


def accepts_gzip(header):
    """Whether an Accept-Encoding header prefers gzip to no encoding at all.

    Each coding may carry a weight ("gzip;q=0.5"); a coding that is not named
    takes the weight of "*". No encoding is always acceptable; it wins only
    where the header weighs it ("identity", or "*") above gzip.
    """
    weights = {}
    for item in (header or "").split(","):
        coding, *parameters = [part.strip() for part in item.split(";")]
        if not coding:
            continue
        weight = 1.0
        for parameter in parameters:
            key, _, value = parameter.partition("=")
            if key.strip().lower() == "q":
                try:
                    weight = min(max(float(value), 0.0), 1.0)
                except ValueError:
                    weight = 0.0
        weights[coding.lower()] = weight
    gzip_weight = weights.get("gzip", weights.get("x-gzip", weights.get("*", 0.0)))
    identity_weight = weights.get("identity", weights.get("*", 0.0))
    return gzip_weight > 0 and gzip_weight >= identity_weight


def matching_tags(header):
    """The entity tags of an If-None-Match header, compared weakly as it asks."""
    return {tag.strip().removeprefix("W/") for tag in (header or "").split(",")}


class GzipCopies:
    """The gzipped bytes of each file, kept per content: compressing is done
    once for each version of a file, and a copy on disk that holds another
    version of the file (a stale one) is never sent."""

    def __init__(self):
        self.lock = threading.Lock()
        self.by_content = {}

    def encode(self, body, copy):
        key = (hashlib.sha256(body).digest(), hashlib.sha256(copy).digest() if copy is not None else None)
        with self.lock:
            encoded = self.by_content.get(key)
        if encoded is None:
            encoded = copy if copy is not None and self.holds(copy, body) else gzip.compress(body, 9, mtime=0)
            with self.lock:
                self.by_content[key] = encoded
        return encoded

    @staticmethod
    def holds(copy, body):
        try:
            return gzip.decompress(copy) == body
        except (OSError, EOFError, ValueError):
            return False


class SiteServer(http.server.HTTPServer):
    """Serves each connection on one of `connections` threads, made at the
    start: a connection that finds them all busy waits (in the listening
    queue) until one is free."""

    request_queue_size = 128

    def __init__(self, address, handler, connections):
        super().__init__(address, handler)
        self.taken = queue.Queue(maxsize=1)
        for _ in range(connections):
            threading.Thread(target=self.serve_connections, daemon=True).start()

    def serve_connections(self):
        while True:
            request, client_address = self.taken.get()
            try:
                self.finish_request(request, client_address)
            except Exception:
                self.handle_error(request, client_address)
            finally:
                self.shutdown_request(request)

    def process_request(self, request, client_address):
        self.taken.put((request, client_address))


class SiteHandler(http.server.BaseHTTPRequestHandler):
    site = "."
    # Seconds a connection may stay silent, waiting for a request or in the
    # middle of one, before it is closed.
    timeout = 15
    gzip_copies = GzipCopies()
    protocol_version = "HTTP/1.1"
    server_version = "vesk-serve"
    sys_version = ""

    def version_string(self):
        return self.server_version

    def end_headers(self):
        # On every answer, 404 and 304 too.
        self.send_header("Content-Security-Policy", page_policy(self.site))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        super().end_headers()

    def do_GET(self):
        self.serve(send_body=True)

    def do_HEAD(self):
        self.serve(send_body=False)

    def read(self, name):
        try:
            with open(os.path.join(self.site, name), "rb") as file:
                return file.read()
        except OSError:
            return None

    def serve(self, send_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path[1:]
        files = site_files(self.site)
        if not path.startswith("/") or name not in files or name.endswith(COPY_SUFFIX):
            self.send_error(404)
            return
        body = self.read(name)
        if body is None:
            self.send_error(404)
            return
        file_type = FILE_TYPES.get(os.path.splitext(name)[1], {})
        compressible = file_type.get("compress", False)
        encoding = None
        if compressible and accepts_gzip(self.headers.get("Accept-Encoding")):
            copy = self.read(name + COPY_SUFFIX) if name + COPY_SUFFIX in files else None
            body = self.gzip_copies.encode(body, copy)
            encoding = "gzip"
        # One tag for each representation: the gzipped bytes have their own.
        tag = '"%s%s"' % (hashlib.sha256(body).hexdigest()[:32], "-" + encoding if encoding else "")
        asked = matching_tags(self.headers.get("If-None-Match"))
        unchanged = tag in asked or "*" in asked
        self.send_response(304 if unchanged else 200)
        self.send_header("ETag", tag)
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        # Always asked again; the page's service worker keeps it offline.
        self.send_header("Cache-Control", "no-cache")
        if unchanged:
            self.end_headers()
            return
        self.send_header("Content-Type", file_type.get("type", "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), format % args))


def main():
    parser = argparse.ArgumentParser(description="Serves the vesk web page on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--idle-seconds", type=float, default=SiteHandler.timeout,
                        help="close a connection silent for this long (default %(default)s)")
    parser.add_argument("--connections", type=int, default=32,
                        help="serve at most this many connections at once (default %(default)s)")
    parser.add_argument("site")
    arguments = parser.parse_args()
    if arguments.idle_seconds <= 0 or arguments.connections < 1:
        parser.error("--idle-seconds must be above 0 and --connections at least 1")
    SiteHandler.site = os.path.realpath(arguments.site)
    SiteHandler.timeout = arguments.idle_seconds
    if not os.path.isfile(os.path.join(SiteHandler.site, "index.html")):
        parser.error(f"{arguments.site} holds no index.html: build the page first")
    try:
        server = SiteServer(("127.0.0.1", arguments.port), SiteHandler, arguments.connections)
    except OSError as error:
        sys.exit(f"serve_site.py: cannot listen on 127.0.0.1:{arguments.port}: {error.strerror}"
                 " (another server there? choose another port with --port, or VESK_WEB_PORT"
                 " for tools/serve-web.sh)")
    print(f"Serving the page on http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
