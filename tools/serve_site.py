#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Serves the built web page (one flat folder of static files) on localhost.

Usage: serve_site.py [--port PORT] SITE_DIR

Only the regular files directly inside SITE_DIR can be had, each by its own
name ("/" is index.html): a path that names anything else, whether through
"..", an encoded character or a link, gets 404, so nothing outside the site
is ever sent. The port may be 0 (any free one); the address is printed.
"""
import argparse
import http.server
import os
import sys

# What each of the site's files is; a static host must send the same.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
}


def site_files(site):
    """The names that can be served: regular files, not links, in the folder itself."""
    with os.scandir(site) as entries:
        return {entry.name for entry in entries if entry.is_file(follow_symlinks=False)}


class SiteHandler(http.server.BaseHTTPRequestHandler):
    site = "."
    server_version = "vesk-serve"
    sys_version = ""

    def do_GET(self):
        self.serve(send_body=True)

    def do_HEAD(self):
        self.serve(send_body=False)

    def serve(self, send_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path[1:]
        if not path.startswith("/") or name not in site_files(self.site):
            self.send_error(404)
            return
        try:
            with open(os.path.join(self.site, name), "rb") as file:
                body = file.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("X-Content-Type-Options", "nosniff")
        # Always asked again; the page's service worker keeps it offline.
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), format % args))


def main():
    parser = argparse.ArgumentParser(description="Serves the vesk web page on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("site")
    arguments = parser.parse_args()
    SiteHandler.site = os.path.realpath(arguments.site)
    if not os.path.isfile(os.path.join(SiteHandler.site, "index.html")):
        parser.error(f"{arguments.site} holds no index.html: build the page first")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", arguments.port), SiteHandler)
    print(f"Serving the page on http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
