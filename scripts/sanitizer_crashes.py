#!/usr/bin/env python3
"""Reads a ctest JUnit file (ctest --output-junit) and tells whether every
test that failed ended with LeakSanitizer's own crash rather than with a
finding: its tracer can fault while it stops the threads of a process at
exit ("Tracer caught signal 11", then "LeakSanitizer has encountered a
fatal error"), which says nothing about the code under test. Prints the
names of those tests and exits 0 when that is so; exits 1 when no test
failed, when the file cannot be read, or when any failure is another one.

    scripts/sanitizer_crashes.py JUNIT_FILE
"""
import sys
import xml.etree.ElementTree as ElementTree

MARK = "LeakSanitizer has encountered a fatal error"


def main(path):
    try:
        cases = ElementTree.parse(path).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"sanitizer_crashes: {path}: {error}", file=sys.stderr)
        return 1
    failed = [c for c in cases if c.get("status") == "fail" or c.find("failure") is not None]
    crashed = [c for c in failed if MARK in (c.findtext("system-out") or "")]
    for case in crashed:
        print(case.get("name"))
    return 0 if failed and len(crashed) == len(failed) else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
