#!/usr/bin/env python3
"""Time and peak memory of reading hostile results files.

    bench/results/hostile_files.py [BUILD_DIR]

Writes, in a scratch directory, the results files that a mistake or a
hostile hand makes (20 MB of "[[[[", a NUL and bytes after the document,
100,000 runs, 80,000 and 300,000 scene names, a CSV of 100,000 run,score
rows, a CSV whose command line holds a newline) and a large file of frame
times that is a results file, and gives each to `quorvel --compare` beside
a small valid file, one at a time. Prints per file its size, the wall time,
the peak resident memory of the program (getrusage of the child) and the
program's line on standard error. BUILD_DIR (default build) holds quorvel.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
program = os.path.join(build, "quorvel")
mode = {"width": 640, "height": 480, "colourBits": 32, "fullScreen": False}
names = ["star", "lens", "rotatingText", "tunnel", "platform", "android", "city"]


def run(score, scenes=names, frames=0):
    r = {"score": score, "scenes": [{"name": n, "frames": 100, "fps": 50} for n in scenes]}
    if frames:
        r["frameTimes"] = {"demoTime": [1.5] * frames, "ms": [16.67] * frames}
    return r


def results(runs):
    return {"mode": mode, "clock": "system millisecond timer", "runs": runs}


def dump(path, value):
    with open(path, "w") as f:
        json.dump(value, f, separators=(",", ":"))


def files():
    base = json.dumps(results([run(2000)]))
    yield "deep.json", lambda p: open(p, "w").write("[" * 20_000_000)
    yield "nul.json", lambda p: open(p, "wb").write(base.encode() + b"\0GARBAGE{{{")
    yield "runs100k.json", lambda p: dump(p, results([run(2000, ["star"]) for _ in range(100_000)]))
    yield "scenes80k.json", lambda p: dump(p, results([run(2000, [f"s{i}" for i in range(80_000)])]))
    yield "scenes300k.json", lambda p: dump(p, results([run(2000, [f"s{i}" for i in range(300_000)])]))
    head = ("mode,640x480x32 windowed\nscene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points\n"
            "star,1,1,1,1,1,1,1,1\nscore,1\nrun,score\n")
    yield "runs100k.csv", lambda p: open(p, "w").write(head + "".join(f"{i + 1},1\n" for i in range(100_000)))
    yield "newline.csv", lambda p: open(p, "w").write(
        'commandLine,"quorvel --results=r.csv\nstar,1,1,1,1,1,1,1,1"\n' + head.split("run,score\n")[0])
    # A results file that may stand: 30 runs of 300,000 frames each (about 200 MB).
    yield "frames.json", lambda p: dump(p, results([run(2000, frames=300_000) for _ in range(30)]))


def main():
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        with open("base.json", "w") as f:
            json.dump(results([run(2000)]), f)
        print(f"{'file':<16} {'MB':>7} {'seconds':>8} {'peak MB':>8}  line")
        for name, make in files():
            make(name)
            size = os.path.getsize(name) / 1e6
            start = time.monotonic()
            with open("err.txt", "w") as err:
                child = subprocess.Popen([program, "--compare", "base.json", name], stdout=subprocess.DEVNULL,
                                         stderr=err)
                _, status, usage = os.wait4(child.pid, 0)
                child.returncode = os.waitstatus_to_exitcode(status)
            seconds = time.monotonic() - start
            text = open("err.txt", errors="replace").read().strip()
            line = text.splitlines()[-1] if text else f"exit {child.returncode}"
            print(f"{name:<16} {size:7.1f} {seconds:8.2f} {usage.ru_maxrss / 1024:8.0f}  {line[:110]}", flush=True)
            os.remove(name)


main()
