#!/usr/bin/env python3
"""Fails when the code asks for a text the English string table does not hold.

A text is asked for by its key: `L("key")`, `platform::L(QStringLiteral("key"))`,
`Localization::string(...)`, the `formatted("key with %@", ...)` helpers of the
pages, and the same with a choice (`L(many ? "Files" : "File")`). A key the
tables lack is shown to the user as the key itself, so every literal key used
in the code needs an English text in resources/strings/en/*.json. Literals
handed to another call inside the argument (`L(map.value("k"))`) are not keys
and are left alone. A key picked at run time from a table of keys (month
names, a table of links) is not seen here: give such keys their texts by
hand when the table grows.

One key has one English text, whichever file of the table holds it.

The English table holds English: a Chinese text belongs to the Chinese table
(resources/strings/zh_CN/), and every key there has an English text too.

Usage: text_keys.py <source root>   (prints each key without a text, with its place)
"""
import json
import pathlib
import re
import sys

CODE_FOLDERS = ["app", "Source", "zorviacore", "plugins", "agent", "platform", "services", "network"]
# Call names whose first argument is a text key.
KEY_CALLS = re.compile(r"(?<![\w.>])(?:platform::|ZVPageTransfer::|Localization::)?(L|string|formatted)\s*\(")
# Calls inside the argument that only wrap a literal, so it stays a key.
LITERAL_WRAPPERS = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QString::fromUtf8",
                    "QString::fromLatin1", "QString"}
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)
STRING = re.compile(r'(?:u8|u)?"((?:\\.|[^"\\\n])*)"')
CHINESE = re.compile("[\u3400-\u9fff\uf900-\ufaff\u3000-\u303f\uff00-\uffef]")
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'", "?": "?"}


def strip_comments(text):
    """The text with comments blanked; literals and line numbers kept."""

    def blank(match):
        token = match.group(0)
        if token.startswith('"'):
            return token
        return "\n" * token.count("\n") if token.startswith("/*") else ""

    return COMMENT.sub(blank, text)


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            out.append(ESCAPES.get(body[i + 1], body[i + 1]))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def code_characters(text, start=0):
    """(index, character) of the text from start, string and character
    literals skipped."""
    i = start
    while i < len(text):
        c = text[i]
        if c == '"':
            match = STRING.match(text, i)
            i = match.end() if match else i + 1
            continue
        if c == "'":
            end = text.find("'", i + 1 + (text[i + 1 : i + 2] == "\\"))
            i = end + 1 if end > 0 else i + 1
            continue
        yield i, c
        i += 1


def argument_end(text, start):
    """Index of the parenthesis closing the call whose argument starts at start."""
    depth = 1
    for i, c in code_characters(text, start):
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def first_argument(argument):
    """The argument up to its first top-level comma."""
    depth = 0
    for i, c in code_characters(argument):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            return argument[:i]
    return argument


def literal_keys(argument):
    """The keys written as literals in an argument: adjacent literals join,
    and literals inside a call other than a literal wrapper are skipped."""
    keys, pieces, stack, i = [], [], [], 0
    while i < len(argument):
        c = argument[i]
        starts_literal = c == '"' or (c == "u" and (i == 0 or not (argument[i - 1].isalnum() or argument[i - 1] == "_")))
        match = STRING.match(argument, i) if starts_literal else None
        if match:
            if all(name in LITERAL_WRAPPERS for name in stack):
                pieces.append(unescape(match.group(1)))
            i = match.end()
            continue
        if not c.isspace() and pieces:
            keys.append("".join(pieces))
            pieces = []
        if c == "(":
            name = re.search(r"([\w:]*)\s*$", argument[:i]).group(1)
            stack.append(name)
        elif c == ")" and stack:
            stack.pop()
        i += 1
    if pieces:
        keys.append("".join(pieces))
    return keys


def used_keys(root):
    """(key, file, line) for every literal key the code asks a text for."""
    found = []
    for folder in CODE_FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            text = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
            for call in KEY_CALLS.finditer(text):
                name = call.group(1)
                if name == "string" and not text[: call.start(1)].endswith("Localization::"):
                    continue
                start = call.end()
                argument = text[start : argument_end(text, start)]
                if name == "formatted":
                    argument = first_argument(argument)
                line = text.count("\n", 0, call.start()) + 1
                for key in literal_keys(argument):
                    found.append((key, path.relative_to(root).as_posix(), line))
    return found


def table(root, language, clashes=None):
    """The language's texts from all its files; a key given two different
    texts in two files is added to clashes (the program would show whichever
    file it read last)."""
    texts, origin = {}, {}
    for path in sorted((root / "resources" / "strings" / language).glob("*.json")):
        for key, text in json.loads(path.read_text(encoding="utf-8")).items():
            if clashes is not None and key in texts and texts[key] != text:
                clashes.append((key, origin[key], path.name))
            texts[key], origin[key] = text, path.name
    return texts


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    clashes = []
    english = table(root, "en", clashes)
    for key, first, second in clashes:
        print(f"resources/strings/en: {json.dumps(key, ensure_ascii=False)} has different texts in {first} and {second}")
    missing = [(key, where, line) for key, where, line in used_keys(root) if not english.get(key, "").strip()]
    for key, where, line in missing:
        print(f"{where}:{line}: no English text for the key {json.dumps(key, ensure_ascii=False)}")
    if missing:
        print(f"{len({key for key, _, _ in missing})} keys without an English text in resources/strings/en/")
    chinese = [key for key, text in english.items() if CHINESE.search(text)]
    for key in chinese:
        print(f"resources/strings/en: the text of {json.dumps(key, ensure_ascii=False)} is not English")
    unmatched = [key for key in table(root, "zh_CN") if key not in english]
    for key in unmatched:
        print(f"resources/strings/zh_CN: {json.dumps(key, ensure_ascii=False)} has no English text")
    return 1 if missing or chinese or unmatched or clashes else 0


if __name__ == "__main__":
    sys.exit(main())
