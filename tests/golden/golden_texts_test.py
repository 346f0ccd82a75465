#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The texts of src/form/face.json against the golden copy written out by hand
# beside this script: a caption, a message or an option's function that
# changes in one and not the other fails here, naming the old and the new text.
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN_PATH = os.path.join(HERE, "what_users_read.json")
FACE_PATH = os.path.normpath(os.path.join(HERE, "..", "..", "src", "form", "face.json"))


def load(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def differences(golden, face):
    found = []

    def compare(where, golden_value, face_value):
        if golden_value != face_value:
            found.append(f"{where}: face.json says {face_value!r}, the golden copy says {golden_value!r}")

    for key in ("caption", "compute", "heading", "divisionByZero", "overflow"):
        compare(key, golden[key], face.get(key))
    golden_options, face_options = golden["options"], face.get("options", [])
    if len(golden_options) != len(face_options):
        found.append(f"options: face.json has {len(face_options)}, the golden copy {len(golden_options)}")
    for rank, (golden_option, face_option) in enumerate(zip(golden_options, face_options), start=1):
        for key in ("caption", "function"):
            compare(f"option {rank} {key}", golden_option[key], face_option.get(key))
    return found


def main():
    found = differences(load(GOLDEN_PATH), load(FACE_PATH))
    for line in found:
        print(line)
    if found:
        print(f"If the change is meant, make it in {GOLDEN_PATH} too.")
        return 1
    print("face.json matches the golden copy")
    return 0


if __name__ == "__main__":
    sys.exit(main())
