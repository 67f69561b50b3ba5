#!/usr/bin/env python3
"""Fails when a parameterised test would get an unreadable name.

GoogleTest names a case of a parameterised table by the name generator given
to INSTANTIATE_TEST_SUITE_P; without one the case is only a number, and its
printed value, for a case struct raw bytes ("120-byte object <CE-DD ...>"),
ends up in the ctest name. Every table names its cases with
testsupport::CaseName, and no ctest name holds raw bytes.

Usage: test_names.py <folder with the tests> [<ctest> <build folder>]
"""
import pathlib
import re
import subprocess
import sys

GENERATOR = "testsupport::CaseName()"


LITERAL_OR_COMMENT = re.compile(
    r'R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"'  # raw string
    r'|"(?:\\.|[^"\\\n])*"'  # string
    r"|'(?:\\.|[^'\\\n])*'"  # character
    r"|//[^\n]*"  # line comment
    r"|/\*.*?\*/",  # block comment
    re.S,
)


def blank_literals(text):
    """The text with literals emptied and comments removed; lines are kept."""

    def blank(match):
        token = match.group(0)
        if token.startswith(("//", "/*")):
            return "\n" * token.count("\n")
        return '""' + "\n" * token.count("\n")

    return LITERAL_OR_COMMENT.sub(blank, text)


def arguments(text, start):
    """The top-level arguments of the macro call whose '(' is at start."""
    depth, args, current = 0, [], []
    for ch in text[start:]:
        if ch in "([{":
            depth += 1
            if depth == 1:
                continue
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(current).strip())
                return args
        elif ch == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
            continue
        current.append(ch)
    return args


def tables_without_generator(root):
    found = []
    for path in sorted(root.rglob("*.cpp")):
        text = blank_literals(path.read_text(encoding="utf-8", errors="replace"))
        for match in re.finditer(r"\bINSTANTIATE_TEST_SUITE_P\s*\(", text):
            args = arguments(text, match.end() - 1)
            if len(args) != 4 or args[3] != GENERATOR:
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{path.relative_to(root)}:{line}: {' '.join(args[:2])}")
    return found


def unreadable_ctest_names(ctest, build):
    listing = subprocess.run([ctest, "--test-dir", build, "-N"], capture_output=True, text=True, check=True).stdout
    return [line.strip() for line in listing.splitlines() if re.search(r"byte[ _]object", line)]


def main():
    root = pathlib.Path(sys.argv[1])
    failed = False
    missing = tables_without_generator(root)
    if missing:
        failed = True
        print(f"Parameterised tables without `{GENERATOR}` as their name generator:")
        print("\n".join(missing))
    if len(sys.argv) > 3:
        raw = unreadable_ctest_names(sys.argv[2], sys.argv[3])
        if raw:
            failed = True
            print("Test names holding raw bytes (give the case struct a name field or a PrintTo):")
            print("\n".join(raw))
    if not failed:
        print("Every parameterised case has a readable name.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
