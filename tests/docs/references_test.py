#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# What the Markdown documents point to is there: each relative link and
# picture (and its #anchor, a heading of the target), each path of the source
# tree they name, and each CMake preset their commands use. The README gives
# the two commands a user starts with, and leads to the contributors' guide.
import glob
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOCUMENTS = ["README.md", "CONTRIBUTING.md", "CHANGELOG.md", "docs/*.md"]
# The source tree's top folders: a path under one of them names a file there.
TREE_FOLDERS = ("src", "tools", "tests", "bench", "fuzz", "packaging", "cmake", "data", "docs", ".ci")
README_COMMANDS = ["bash tools/run.sh", "bash tools/test.sh"]


def slug(heading):
    """A heading's anchor, as Markdown hosts make it."""
    heading = re.sub(r"[`*_]", "", heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", heading).replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as file:
        text = re.sub(r"(?ms)^```.*?^```", "", file.read())
    return {slug(heading) for heading in re.findall(r"(?m)^#+ (.*)$", text)}


def presets():
    with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as file:
        document = json.load(file)
    return {preset["name"] for kind in ("configurePresets", "buildPresets", "testPresets", "workflowPresets")
            for preset in document.get(kind, [])}


def check(relative, text, known_presets):
    found = []
    line_of = lambda offset: text.count("\n", 0, offset) + 1
    folder = os.path.dirname(os.path.join(ROOT, relative))

    for match in re.finditer(r"\]\(([^)\s]+)\)", text):
        target = match.group(1)
        if re.match(r"[a-z]+:", target):
            continue
        file_part, _, anchor = target.partition("#")
        path = os.path.normpath(os.path.join(folder, file_part)) if file_part else os.path.join(ROOT, relative)
        where = f"{relative}:{line_of(match.start())}"
        if not os.path.exists(path):
            found.append(f"{where}: the link {target} leads to no file")
        elif anchor and path.endswith(".md") and anchor not in anchors(path):
            found.append(f"{where}: the link {target} leads to no heading of {os.path.relpath(path, ROOT)}")

    folders = "|".join(re.escape(name) for name in TREE_FOLDERS)
    for match in re.finditer(rf"(?<![\w./-])((?:{folders})/[\w.*/-]*[\w*])", text):
        name = match.group(1)
        if not glob.glob(os.path.join(ROOT, name)):
            found.append(f"{relative}:{line_of(match.start())}: {name} is not in the source tree")

    for match in re.finditer(r"--preset[ =]([\w-]+)", text):
        if match.group(1) not in known_presets:
            found.append(f"{relative}:{line_of(match.start())}: no preset {match.group(1)} in CMakePresets.json")
    return found


def main():
    known_presets = presets()
    paths = sorted({path for pattern in DOCUMENTS for path in glob.glob(os.path.join(ROOT, pattern))})
    found = []
    for path in paths:
        relative = os.path.relpath(path, ROOT)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        found += check(relative, text, known_presets)
        if relative == "README.md":
            code = "\n".join(re.findall(r"(?ms)^```[a-z]*\n(.*?)^```", text))
            for command in README_COMMANDS:
                if not re.search(rf"(?m)^{re.escape(command)}$", code):
                    found.append(f"README.md: no code block gives the command `{command}`")
            if "](CONTRIBUTING.md)" not in text:
                found.append("README.md: no link to CONTRIBUTING.md")
    for line in found:
        print(line)
    if found:
        return 1
    print(f"{len(paths)} documents: every link, path and preset they name is there")
    return 0


if __name__ == "__main__":
    sys.exit(main())
