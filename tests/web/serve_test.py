# SPDX-License-Identifier: MIT
"""The page's serve script: the right types for the site's files, nothing
from outside the site, however the path is written, gzip for a browser that
asks for it, and idle connections closed with its threads bounded.

Usage: serve_test.py SERVE_SCRIPT
"""
import gzip
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVE_SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else "tools/serve_site.py"
SECRET = b"a file beside the site, never to be served"
SCRIPT = b"export const answer = 42;\n" * 40
STYLE = b"body { margin: 0 }\n" * 40
# A gzip copy that compressing here would never write (another level, a time
# stamp), so that its bytes show where a response came from.
STYLE_COPY = gzip.compress(STYLE, 1, mtime=1234567890)
POLICY = b"default-src 'self'; object-src 'none'"


def request(port, path, method="GET", accept_encoding=None, if_none_match=None, timeout=10):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    # A raw path: the request line goes out exactly as written.
    connection.putrequest(method, path, skip_accept_encoding=True)
    if accept_encoding is not None:
        connection.putheader("Accept-Encoding", accept_encoding)
    if if_none_match is not None:
        connection.putheader("If-None-Match", if_none_match)
    connection.endheaders()
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response, body


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        site = os.path.join(root, "site")
        os.makedirs(os.path.join(site, "sub"))
        files = {"index.html": b'<!DOCTYPE html><meta http-equiv="Content-Security-Policy" content="' + POLICY + b'">', "vesk.wasm": b"\0asm" + bytes(500), "vesk.js": SCRIPT,
                 "manifest.webmanifest": b"{}", "icon-192.png": b"png" * 100, "sub/inner.txt": b"inner",
                 "vesk.css": STYLE, "vesk.css.gz": STYLE_COPY,
                 # A copy left from an older build, and one that is no gzip at all.
                 "face.js": b"export const face = {};", "face.js.gz": gzip.compress(b"old"),
                 "icon.svg": b"<svg/>" * 50, "icon.svg.gz": b"not gzip"}
        cls.files = files
        for name, body in files.items():
            with open(os.path.join(site, name), "wb") as file:
                file.write(body)
        with open(os.path.join(root, "secret.txt"), "wb") as file:
            file.write(SECRET)
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(site, "link.txt"))
        cls.server = subprocess.Popen([sys.executable, SERVE_SCRIPT, "--port", "0", site],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.split("http://127.0.0.1:", 1)[1].split("/", 1)[0])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()
        cls.folder.cleanup()

    def request(self, path, method="GET", accept_encoding=None, if_none_match=None):
        return request(self.port, path, method, accept_encoding, if_none_match)

    def test_types(self):
        for path, content_type in [("/", "text/html; charset=utf-8"),
                                   ("/vesk.wasm", "application/wasm"),
                                   ("/vesk.js", "text/javascript; charset=utf-8"),
                                   ("/manifest.webmanifest", "application/manifest+json"),
                                   ("/icon-192.png", "image/png"),
                                   ("/vesk.js?v=2", "text/javascript; charset=utf-8")]:
            with self.subTest(path=path):
                response, _ = self.request(path)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Type"), content_type)
                self.assertEqual(response.getheader("X-Content-Type-Options"), "nosniff")

    def test_hosting_headers(self):
        """The page's own policy with framing refused, on every answer."""
        for path, status in [("/", 200), ("/vesk.js", 200), ("/missing.js", 404)]:
            with self.subTest(path=path):
                response, _ = self.request(path)
                self.assertEqual(response.status, status)
                self.assertEqual(response.getheader("Content-Security-Policy"),
                                 POLICY.decode() + "; frame-ancestors 'none'")
                self.assertEqual(response.getheader("X-Content-Type-Options"), "nosniff")
                self.assertEqual(response.getheader("Referrer-Policy"), "no-referrer")
                self.assertEqual(response.getheader("Server"), "vesk-serve")

    def test_nothing_outside_the_site(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/..%2fsecret.txt",
                     "/..%5csecret.txt", "/..\\secret.txt", "//secret.txt", "/sub/../../secret.txt",
                     "/index.html/../../secret.txt", "/link.txt", "/sub/inner.txt", "/sub/", "/sub",
                     "/%00", "/index.html%00", "secret.txt", "http://127.0.0.1/../secret.txt",
                     "/" + "../" * 50 + "etc/passwd", "/" + "a" * 60000, "/.", "/..", "/%C3%A9", "/%ff"]:
            with self.subTest(path=path[:60]):
                try:
                    response, body = self.request(path)
                except http.client.HTTPException:
                    continue  # the server dropped a request line it would not read
                self.assertIn(response.status, (400, 404, 414))
                self.assertNotIn(SECRET, body)
                self.assertNotIn(b"inner", body)

    def test_gzip_when_asked(self):
        browser = "gzip, deflate, br, zstd"
        for path, name in [("/", "index.html"), ("/vesk.js", "vesk.js"), ("/vesk.wasm", "vesk.wasm"),
                           ("/vesk.css", "vesk.css"), ("/face.js", "face.js"), ("/icon.svg", "icon.svg"),
                           ("/manifest.webmanifest", "manifest.webmanifest")]:
            with self.subTest(path=path):
                response, body = self.request(path, accept_encoding=browser)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Encoding"), "gzip")
                self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(int(response.getheader("Content-Length")), len(body))
                self.assertEqual(gzip.decompress(body), self.files[name])
                head, head_body = self.request(path, method="HEAD", accept_encoding=browser)
                self.assertEqual(head_body, b"")
                for header in ("Content-Type", "Content-Encoding", "Content-Length", "Vary"):
                    self.assertEqual(head.getheader(header), response.getheader(header), header)
        _, script = self.request("/vesk.js", accept_encoding=browser)
        self.assertLess(len(script), len(SCRIPT) / 4)

    def test_encoding_by_weight(self):
        for accept_encoding, gzipped in [(None, False), ("", False), ("identity", False), ("br", False),
                                         ("gzip;q=0", False), ("*;q=0", False), ("*, gzip;q=0", False),
                                         ("gzip;q=0.5, identity", False), ("gzip;q=0.5, identity;q=0.4", True),
                                         ("GZIP;Q=1.0", True), ("x-gzip", True), ("*", True),
                                         ("br;q=1, gzip;q=0.1", True), ("gzip;q=nonsense", False)]:
            with self.subTest(accept_encoding=accept_encoding):
                response, body = self.request("/vesk.js", accept_encoding=accept_encoding)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(int(response.getheader("Content-Length")), len(body))
                self.assertEqual(response.getheader("Content-Encoding"), "gzip" if gzipped else None)
                self.assertEqual(gzip.decompress(body) if gzipped else body, SCRIPT)

    def test_precompressed_copies(self):
        # The copy beside the file goes out as it is...
        response, body = self.request("/vesk.css", accept_encoding="gzip")
        self.assertEqual(body, STYLE_COPY)
        # ...but never one that holds another file, or no gzip at all.
        for path in ["/face.js", "/icon.svg"]:
            with self.subTest(path=path):
                response, body = self.request(path, accept_encoding="gzip")
                self.assertEqual(gzip.decompress(body), self.files[path[1:]])
        # A copy is no file of the site; a PNG is not compressed again.
        for path in ["/vesk.css.gz", "/face.js.gz", "/icon.svg.gz"]:
            with self.subTest(path=path):
                self.assertEqual(self.request(path, accept_encoding="gzip")[0].status, 404)
        response, body = self.request("/icon-192.png", accept_encoding="gzip")
        self.assertEqual((response.getheader("Content-Encoding"), response.getheader("Vary")), (None, None))
        self.assertEqual(body, self.files["icon-192.png"])

    def test_revalidation(self):
        # Each representation has its own tag; the current one gets 304 and no body.
        tags = {}
        for accept_encoding in ["gzip", "identity"]:
            response, _ = self.request("/vesk.js", accept_encoding=accept_encoding)
            tags[accept_encoding] = response.getheader("ETag")
            self.assertEqual(response.getheader("Cache-Control"), "no-cache")
        self.assertNotEqual(tags["gzip"], tags["identity"])
        for accept_encoding, if_none_match, status in [
                ("gzip", tags["gzip"], 304), ("identity", tags["identity"], 304),
                ("gzip", "W/" + tags["gzip"], 304), ("gzip", '"other", ' + tags["gzip"], 304),
                ("gzip", tags["identity"], 200), ("identity", tags["gzip"], 200), ("gzip", '"other"', 200)]:
            with self.subTest(accept_encoding=accept_encoding, if_none_match=if_none_match):
                response, body = self.request("/vesk.js", accept_encoding=accept_encoding,
                                              if_none_match=if_none_match)
                self.assertEqual(response.status, status)
                self.assertEqual(response.getheader("ETag"), tags[accept_encoding])
                self.assertEqual(len(body), 0 if status == 304 else int(response.getheader("Content-Length")))

    def test_only_reading(self):
        response, _ = self.request("/index.html", method="POST")
        self.assertEqual(response.status, 501)


class ConnectionLimitsTest(unittest.TestCase):
    """However many connections are opened and left silent, each is closed
    after the idle time, the server's threads stay within its bound, and a
    request still gets its answer."""

    IDLE_SECONDS = 1
    CONNECTIONS = 4
    SILENT = 12

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "index.html"), "wb") as file:
            file.write(b"<!DOCTYPE html><title>t</title>")
        self.server = subprocess.Popen([sys.executable, SERVE_SCRIPT, "--port", "0", "--idle-seconds",
                                        str(self.IDLE_SECONDS), "--connections", str(self.CONNECTIONS),
                                        self.folder.name],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.server.stdout.readline()
        self.port = int(line.split("http://127.0.0.1:", 1)[1].split("/", 1)[0])

    def tearDown(self):
        self.server.terminate()
        self.server.wait(timeout=10)
        self.server.stdout.close()
        self.folder.cleanup()

    def threads(self):
        return len(os.listdir(f"/proc/{self.server.pid}/task"))

    def test_silent_connections(self):
        counts = []
        done = threading.Event()

        def count_threads():
            while not done.is_set():
                counts.append(self.threads())
                time.sleep(0.01)

        counter = threading.Thread(target=count_threads)
        counter.start()
        silent = []
        try:
            for i in range(self.SILENT):
                connection = socket.create_connection(("127.0.0.1", self.port), timeout=30)
                if i % 3 == 0:  # a request begun and never finished
                    connection.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                silent.append(connection)
            # Answered once the silent ones before it have been closed.
            response, body = request(self.port, "/", timeout=30)
            self.assertEqual((response.status, body), (200, b"<!DOCTYPE html><title>t</title>"))
            for i, connection in enumerate(silent):
                with self.subTest(connection=i):
                    self.assertEqual(connection.recv(1024), b"", "closed by the server, with nothing sent")
        finally:
            done.set()
            counter.join()
            for connection in silent:
                connection.close()
        # The main thread and one for each connection served at once.
        self.assertLessEqual(max(counts), 1 + self.CONNECTIONS, f"threads seen: {sorted(set(counts))}")


if __name__ == "__main__":
    unittest.main()
