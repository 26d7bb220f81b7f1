#!/usr/bin/env python3
"""Sums a callgrind profile of quorvel-scene-bench by code owner: our own
code (the benchmark binary: scenes, loaders, drawing helpers), the GL stack
(libGL dispatch, Mesa/gallium, llvmpipe's JIT-compiled shaders, LLVM) and the
rest (C library, SDL, ...). Prints one line per profile.

  callgrind_shares.py PROFILE...
"""
import re
import subprocess
import sys

LINE = re.compile(r"^\s*([\d,]+)\s+\([^)]*\)\s+(.*?)(?:\s+\[(.*)\])?\s*$")


def owner(obj, func):
    if obj is None or obj == "???":
        return "gl"  # code without an object: the driver's JIT-compiled shaders
    name = obj.rsplit("/", 1)[-1]
    if name.startswith("quorvel-scene-bench"):
        return "ours"
    if re.search(r"libGL|libGLX|libglapi|swrast|libgallium|dri|libLLVM|libEGL|libGLU", name):
        return "gl"
    return "other"


def shares(path):
    text = subprocess.run(["callgrind_annotate", "--auto=no", "--inclusive=no", "--threshold=100", path],
                          capture_output=True, text=True, check=True).stdout
    totals = {"ours": 0, "gl": 0, "other": 0}
    in_table = False
    for line in text.splitlines():
        if "file:function" in line:
            in_table = True
            continue
        if not in_table:
            continue
        m = LINE.match(line)
        if not m:
            continue
        totals[owner(m.group(3), m.group(2))] += int(m.group(1).replace(",", ""))
    return totals


def main():
    print(f"{'profile':<28} {'instructions':>14} {'ours':>7} {'GL stack':>9} {'other':>7}")
    for path in sys.argv[1:]:
        t = shares(path)
        total = sum(t.values()) or 1
        print(f"{path.rsplit('/', 1)[-1]:<28} {total:>14,} {100 * t['ours'] / total:>6.2f}% "
              f"{100 * t['gl'] / total:>8.2f}% {100 * t['other'] / total:>6.2f}%")


if __name__ == "__main__":
    main()
