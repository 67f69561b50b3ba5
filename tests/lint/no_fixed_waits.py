#!/usr/bin/env python3
"""Fails when a test waits a fixed time.

A fixed wait followed by "nothing happened" passes falsely on a loaded
machine, and one that waits for something to happen is either too short there
or needlessly slow everywhere else. Tests wait on a condition
(testsupport::waitFor), on a marker sent down the same path
(testsupport::runQueuedEvents, testsupport::waitBehindTimers), or drive time
through the injectable clock. The few waits that are part of what is tested
(a slow simulated phone, the pause of a polling loop) carry a comment on the
same line: `// fixed-wait-ok: <reason>`.

Usage: no_fixed_waits.py <folder with the tests>
"""
import pathlib
import re
import sys

FIXED_WAIT = re.compile(
    r"\bqWait\s*\("  # QTest::qWait (qWaitFor... has its own name)
    r"|\bqSleep\s*\("
    r"|\bQThread\s*::\s*(?:sleep|msleep|usleep)\s*\("
    r"|\bsleep_(?:for|until)\s*\("
    r"|(?<![\w.>])(?:::)?(?:sleep|usleep|nanosleep)\s*\("
)
ALLOWANCE = re.compile(r"//\s*fixed-wait-ok:\s*\S")


def strip_comments_and_strings(line):
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    return line.split("//", 1)[0]


def main():
    root = pathlib.Path(sys.argv[1])
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            if FIXED_WAIT.search(strip_comments_and_strings(line)) and not ALLOWANCE.search(line):
                found.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
    if found:
        print("Fixed waits in the tests (wait on a condition or a marker instead, or mark the line")
        print("`// fixed-wait-ok: <reason>` when the wait is what is tested):")
        print("\n".join(found))
        return 1
    print("No fixed waits.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
