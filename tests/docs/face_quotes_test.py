#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# What the documents quote of the calculator's face is what src/form/face.json
# says it shows. Wherever a document users read names a caption or a message,
# it names one the table has now: renaming a caption or changing a message
# there fails here with the file and line of each quote left behind.
#
# What counts as naming one, in a document's prose (Markdown outside code,
# the manual page's text, the metainfo's and desktop entry's texts):
# - a word in capitals, as the captions are written ("OBLICZ", WYNIK): it is a
#   word of a text of the table, or listed in NOT_FACE_WORDS below;
# - a quoted sentence ("Dzielenie przez zero."): a text of the table, or, cut
#   short with an ellipsis, the start of one;
# - a quoted word of a capital and small letters ("Kopiuj"), and in the
#   manual page a bold one (.B Kopiuj): a text of the table or a word of one,
#   or listed in NOT_FACE_NAMES below.
import glob
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FACE_PATH = os.path.join(ROOT, "src", "form", "face.json")
DOCUMENTS = ["README.md", "CONTRIBUTING.md", "CHANGELOG.md", "docs/*.md", "packaging/vesk.1",
             "packaging/changelog.in", "data/org.vesk.Vesk.metainfo.xml.in", "data/org.vesk.Vesk.desktop"]

# Words in capitals that the documents use for other things than the face.
NOT_FACE_WORDS = {
    # abbreviations
    "API", "CDN", "CI", "CPU", "CSS", "ESR", "HTTP", "HTTPS", "KB", "MIT", "PIE", "RELRO", "SEO", "SVG",
    "UTC", "WASI",
    # files, variables, and the manual page's sections named in its text
    "LICENSE", "README", "DISPLAY", "LANG", "DIAGNOSTICS",
}
# Words of a capital and small letters that the documents quote or set in
# bold for other things than the face: keys of the keyboard.
NOT_FACE_NAMES = {"Tab"}

CAPITALS = "A-ZĄĆĘŁŃÓŚŹŻ"
LETTERS = "A-Za-zĄĆĘŁŃÓŚŹŻąćęłńóśźż"


def face_texts():
    """Every text of the table that users read, the field names made whole."""
    with open(FACE_PATH, encoding="utf-8") as file:
        face = json.load(file)
    texts = []

    def collect(value, key=None):
        if isinstance(value, str):
            # Identifiers and a font family, not texts.
            if key not in ("function", "labelFamily"):
                texts.append(value)
        elif isinstance(value, list):
            for item in value:
                collect(item, key)
        elif isinstance(value, dict):
            for item_key, item in value.items():
                collect(item, item_key)

    collect(face)
    captions = [option["caption"] for option in face["options"]]
    for text in list(texts):
        if "%1" in text:
            texts.remove(text)
            texts.extend(text.replace("%1", caption) for caption in captions)
    # A no-break space (after a one-letter Polish word) reads as a space.
    return [" ".join(text.split()) for text in texts]


def blank(match):
    """The match as spaces, its line breaks kept, so that lines keep their numbers."""
    return re.sub(r"[^\n]", " ", match.group(0))


def markdown_prose(text):
    text = re.sub(r"(?ms)^ {0,3}(```|~~~).*?^ {0,3}\1[^\n]*$", blank, text)  # fenced code
    text = re.sub(r"(`+)(?:(?!\1).)+?\1", blank, text, flags=re.S)          # code spans
    text = re.sub(r"\]\([^)\s]*\)", blank, text)                              # link targets
    text = re.sub(r"<!--.*?-->", blank, text, flags=re.S)
    return text, []


ROFF_ESCAPES = [(r"\(lq", "“"), (r"\(rq", "”"), (r"\-", "-"), (r"\&", ""), (r"\e", "\\"),
                (r"\ ", " "), (r"\fB", ""), (r"\fI", ""), (r"\fR", ""), (r"\fP", "")]


def roff_unescape(text):
    for escape, replacement in ROFF_ESCAPES:
        text = text.replace(escape, replacement)
    return text


def roff_prose(text):
    """The text of a manual page, one line for each of its lines; and its bold
    names (a .B line's one argument) with their line numbers."""
    lines, bold = [], []
    for number, line in enumerate(text.split("\n"), start=1):
        if line.startswith(('.\\"', "'\\\"")):
            lines.append("")
            continue
        if line.startswith((".", "'")):
            request, _, arguments = line[1:].partition(" ")
            # The title and the section headings are no prose.
            if request in ("TH", "SH", "SS"):
                lines.append("")
                continue
            # Double quotes on a request's line group its arguments.
            arguments = roff_unescape(arguments)
            if request == "B" and '"' not in arguments:
                bold.append((number, arguments.strip()))
            lines.append(arguments.replace('"', " "))
        else:
            lines.append(roff_unescape(line))
    return "\n".join(lines), bold


def xml_prose(text):
    text = re.sub(r"<!--.*?-->", blank, text, flags=re.S)
    text = re.sub(r"<[^>]*>", blank, text, flags=re.S)
    text = re.sub(r"@[A-Z_]+@", blank, text)
    for entity, character in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"), ("&amp;", "&")):
        text = text.replace(entity, character)
    return text, []


def desktop_prose(text):
    text = re.sub(r"(?m)^\[[^\]\n]*\]$", blank, text)         # group headers
    text = re.sub(r"(?m)^[A-Za-z0-9-]+(\[[^\]\n]*\])?=", blank, text)  # keys
    return text, []


def plain_prose(text):
    return re.sub(r"@[A-Z_]+@", blank, text), []


def prose_of(path, text):
    if path.endswith(".md"):
        return markdown_prose(text)
    if path.endswith(".1"):
        return roff_prose(text)
    if path.endswith((".xml.in", ".xml")):
        return xml_prose(text)
    if path.endswith(".desktop"):
        return desktop_prose(text)
    return plain_prose(text)


def check(path, text, texts):
    """The stale quotes of one document, as "path:line: ..." lines."""
    words = {word for face_text in texts for word in re.findall(rf"[{LETTERS}]+", face_text)}
    caption_words = sorted(word for word in words if re.fullmatch(rf"[{CAPITALS}]{{2,}}", word))
    prose, bold = prose_of(path, text)
    line_of = lambda offset: prose.count("\n", 0, offset) + 1
    found = []

    # Words in capitals.
    for match in re.finditer(r"[^\s\"“”„()\[\]{},;:!?<>*]+", prose):
        token = match.group(0).rstrip(".")
        if re.fullmatch(rf"[{CAPITALS}]{{2,}}", token) and token not in caption_words \
                and token not in NOT_FACE_WORDS:
            stale = (f"{path}:{line_of(match.start())}: {token} is no caption of the table "
                     f"(its words in capitals: {', '.join(caption_words)})")
            if stale not in found:
                found.append(stale)

    # Quotes, and the manual page's bold names.
    quotes = [(line_of(match.start()), re.sub(r"\s+", " ", match.group(2)).strip())
              for match in re.finditer(r"(\"|“|„)([^\"“”„]{1,400}?)(\"|”)", prose)
              if "\n\n" not in match.group(2)]
    names = quotes + bold
    for line, quote in names:
        if quote in texts:
            continue
        if re.search(r"[.…]$", quote) and re.search(rf"[{LETTERS}]", quote):
            stem = re.sub(r"(…|\.\.\.)$", "", quote)
            if stem != quote and any(face_text.startswith(stem) for face_text in texts):
                continue
            found.append(f"{path}:{line}: \"{quote}\" is no text of the table")
        elif re.fullmatch(rf"[{CAPITALS}][{LETTERS}]*", quote) and re.search(r"[a-ząćęłńóśźż]", quote) \
                and quote not in words and quote not in NOT_FACE_NAMES:
            found.append(f"{path}:{line}: \"{quote}\" is no text of the table")
    return found


def main():
    texts = face_texts()
    paths = sorted({path for pattern in DOCUMENTS for path in glob.glob(os.path.join(ROOT, pattern))})
    found = []
    for path in paths:
        with open(path, encoding="utf-8") as file:
            found += check(os.path.relpath(path, ROOT), file.read(), texts)
    for line in found:
        print(line)
    if found:
        print(f"Quote what src/form/face.json says now ({len(found)} stale quotes above). A word that "
              f"names no text of the face goes into NOT_FACE_WORDS or NOT_FACE_NAMES of {sys.argv[0]}.")
        return 1
    print(f"{len(paths)} documents quote only texts of src/form/face.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
