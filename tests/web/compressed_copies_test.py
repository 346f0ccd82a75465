# SPDX-License-Identifier: MIT
"""The gzipped copies built beside the site's files: one for each file that
file-types.json marks as compressed and for no other, each holding its file's
bytes, the same bytes on every run (no name, no time stamp), none named among
the files the service worker keeps, and none left over from a file that is
gone.

Usage: compressed_copies_test.py SITE_DIR CMAKE COMPRESS_SCRIPT
"""
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SITE, CMAKE, COMPRESS_SCRIPT = sys.argv[1:4]
del sys.argv[1:4]
with open(os.path.join(os.path.dirname(COMPRESS_SCRIPT), "file-types.json"), encoding="utf-8") as types_file:
    FILE_TYPES = json.load(types_file)


def compressed(name):
    return FILE_TYPES.get(os.path.splitext(name)[1], {}).get("compress", False)


def published(plain, names):
    """The published name of the site's file `plain` (vesk.js is published
    as vesk.<hash>.js)."""
    stem, extension = os.path.splitext(plain)
    pattern = re.compile(rf"{re.escape(stem)}\.[0-9a-f]{{8}}{re.escape(extension)}")
    found = [name for name in names if pattern.fullmatch(name)]
    if len(found) != 1:
        raise AssertionError(f"{plain} published as {found}")
    return found[0]


class CompressedCopiesTest(unittest.TestCase):
    def test_the_built_site(self):
        names = set(os.listdir(SITE))
        files = {name for name in names if not name.endswith(".gz")}
        published("vesk.wasm", files)
        self.assertEqual(names - files, {name + ".gz" for name in files if compressed(name)})
        for name in sorted(files):
            if not compressed(name):
                continue
            with self.subTest(name=name):
                with open(os.path.join(SITE, name), "rb") as file, open(os.path.join(SITE, name + ".gz"), "rb") as copy:
                    body, packed = file.read(), copy.read()
                self.assertEqual(gzip.decompress(packed), body)
                # Flags 0 (no name), time stamp 0, best compression.
                self.assertEqual((packed[3], packed[4:8], packed[8]), (0, bytes(4), 2))
        with open(os.path.join(SITE, "sw.js"), encoding="utf-8") as worker:
            self.assertNotIn(".gz", worker.read())

    def test_rerun_is_reproducible_and_drops_orphans(self):
        with tempfile.TemporaryDirectory() as folder:
            site = os.path.join(folder, "site")
            shutil.copytree(SITE, site)
            names = os.listdir(site)
            face, script_name, wasm = (published(plain, names) for plain in ["face.js", "vesk.js", "vesk.wasm"])
            os.remove(os.path.join(site, face))
            with open(os.path.join(site, script_name), "ab") as script:
                script.write(b"// changed\n")
            subprocess.run([CMAKE, f"-DSITE_DIR={site}", "-P", COMPRESS_SCRIPT], check=True)
            self.assertNotIn(face + ".gz", os.listdir(site))
            with open(os.path.join(site, script_name), "rb") as file, \
                    open(os.path.join(site, script_name + ".gz"), "rb") as copy:
                self.assertEqual(gzip.decompress(copy.read()), file.read())
            for name in [wasm + ".gz", "index.html.gz"]:
                with self.subTest(name=name):
                    with open(os.path.join(SITE, name), "rb") as built, open(os.path.join(site, name), "rb") as again:
                        self.assertEqual(again.read(), built.read())


if __name__ == "__main__":
    unittest.main()
