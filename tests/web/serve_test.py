# SPDX-License-Identifier: MIT
"""The page's serve script: the right types for the site's files, and nothing
from outside the site, however the path is written.

Usage: serve_test.py SERVE_SCRIPT
"""
import http.client
import os
import subprocess
import sys
import tempfile
import unittest

SERVE_SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else "tools/serve_site.py"
SECRET = b"a file beside the site, never to be served"


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        site = os.path.join(root, "site")
        os.makedirs(os.path.join(site, "sub"))
        files = {"index.html": b"<!DOCTYPE html>", "vesk.wasm": b"\0asm", "vesk.js": b"//",
                 "manifest.webmanifest": b"{}", "icon-192.png": b"png", "sub/inner.txt": b"inner"}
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

    def request(self, path, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        # A raw path: the request line goes out exactly as written.
        connection.putrequest(method, path, skip_accept_encoding=True)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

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

    def test_only_reading(self):
        response, _ = self.request("/index.html", method="POST")
        self.assertEqual(response.status, 501)


if __name__ == "__main__":
    unittest.main()
