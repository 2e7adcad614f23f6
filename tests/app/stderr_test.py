#!/usr/bin/env python3
"""Every program over hostile input: links, option values, paths and file
contents that carry escape sequences, NULs, bytes that are no UTF-8 and
direction overrides. Whatever it says on stderr is valid UTF-8 without a
control character but the final newline, so it can neither drive the
terminal nor forge a line of its own.

    stderr_test.py TRACE EXPERIMENT PLOT WINDOW
"""
import os
import shutil
import subprocess
import sys
import tempfile

trace, experiment, plot, window = sys.argv[1:5]
ESC = "\x1b]0;pwned\x07\x1b[2J\nrechtecke: ok\u202e\x85"
BAD = os.fsdecode(b"\xff\xfe")
failures = []
checked = 0


def check(args, env=None, stdin=b"", refused=True):
    """Runs args; stderr must be safe, and with `refused` the program must
    have said no. Returns whether it exited non-zero."""
    global checked
    checked += 1
    p = subprocess.run(
        [os.fsencode(a) if isinstance(a, str) else a for a in args],
        input=stdin,
        capture_output=True,
        timeout=120,
        env={**os.environ, **(env or {})},
    )
    err = p.stderr
    shown = repr(args)[:120]
    if p.returncode == 0 and refused:
        failures.append(f"{shown}: exited 0")
    if p.returncode == 0 and not err:
        return False
    if not err.endswith(b"\n"):
        failures.append(f"{shown}: stderr does not end in a newline: {err[-80:]!r}")
    body = err[:-1]
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError:
        failures.append(f"{shown}: stderr is no UTF-8: {err[:120]!r}")
        return p.returncode != 0
    bad = [c for c in text if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c in "\u202e\u2028"]
    if bad:
        failures.append(f"{shown}: stderr holds {bad[:4]!r}: {err[:160]!r}")
    return p.returncode != 0


with tempfile.TemporaryDirectory() as scratch:
    hostile_dir = os.path.join(scratch, "dir" + ESC.replace("/", "") + BAD)
    hostile_file = os.path.join(scratch, "file" + ESC.replace("/", "") + BAD)
    with open(os.fsencode(hostile_file), "wb") as f:
        f.write(b"?seed=" + ESC.encode() + b"&start\n")

    # rechtecke-trace: links, their files, options and paths.
    for link in ["?seed=" + ESC, "?" + ESC + "=1", "?seed=%1B%5D0%3B%07%0A%00%FF", ESC, "?start&at=" + ESC]:
        check([trace, "--link", link])
    check([trace, "--link-file", hostile_file])
    check([trace, "--link-file", "-"], stdin=b"?numbers=" + ESC.encode() + b"\xff")
    check([trace, "--link-file", hostile_file + "-missing"])
    check([trace, "--numbers", ESC])
    check([trace, "--seed", BAD + ESC])
    check([trace, "--" + ESC])
    check([trace, ESC])
    check([trace, "--png", os.path.join(hostile_dir, "x.png"), "--max-generations", "1"])

    # rechtecke-experiment: options, folders and the files in them.
    out = os.path.join(scratch, "exp")
    check([experiment, "--numbers", "1," + ESC, "--out", out])
    check([experiment, "--mutate", ESC + ":3", "--out", out])
    check([experiment, "--shard", ESC, "--out", out])
    check([experiment, "--repeat", BAD, "--out", out])
    check([experiment, "--" + ESC])
    check([experiment, "--out", hostile_file, "--numbers", "20", "--max-generations", "5"])
    subprocess.run([experiment, "--out", out, "--numbers", "20", "--max-generations", "50"], check=True, capture_output=True)
    # Each broken file is read by some of the tools, which refuse it (a
    # journal's torn last line is mended, not refused): each must be refused
    # somewhere, and whatever is said is safe.
    for i, (name, edit) in enumerate([
        ("experiment.json", lambda t: t.replace(b'"version": "', b'"version": "' + ESC.encode() + b"\xff")),
        ("experiment.json", lambda t: t.replace(b'"numbers": [', b'"numbers": [' + ESC.encode())),
        ("checksums.csv", lambda t: t + ESC.encode() + b"\xff,00000000\n"),
        ("runs.csv", lambda t: t.replace(b"\n", b"\n" + ESC.encode(), 1)),
        ("journal.csv", lambda t: t.replace(b"\n", b"\n" + ESC.encode() + b"\xff\n", 1)),
    ]):
        broken = os.path.join(scratch, "broken")
        shutil.rmtree(broken, ignore_errors=True)
        shutil.copytree(out, broken)
        path = os.path.join(broken, name)
        with open(path, "rb") as f:
            text = f.read()
        with open(path, "wb") as f:
            f.write(edit(text))
        said = [
            check([plot, broken], refused=False),
            check([experiment, "--out", broken, "--numbers", "20", "--max-generations", "50"], refused=False),
            check([experiment, "export", broken, "--out", os.path.join(scratch, "x" + ESC)], refused=False),
            check([experiment, "merge", broken, out, "--out", os.path.join(scratch, "m")], refused=False),
        ]
        if not any(said):
            failures.append(f"{name}, broken in the way number {i}: no tool refused it")
    check([experiment, "export", hostile_dir, "--out", os.path.join(scratch, "e")])
    check([experiment, "merge", hostile_dir, "--out", os.path.join(scratch, "m2")])

    # rechtecke-plot and the window: arguments, folders, displays.
    check([plot, hostile_dir])
    check([plot, out, "--targets", ESC])
    check([plot, out, "--format", ESC])
    check([window, ESC])
    check([window, "--" + ESC])
    session = {"XDG_RUNTIME_DIR": scratch, "WAYLAND_DISPLAY": "", "QT_QPA_PLATFORM": ""}
    check([window], env={**session, "DISPLAY": ESC})
    check([window], env={**session, "DISPLAY": "", "WAYLAND_DISPLAY": ESC})
    check([window, "-platform", ESC + BAD], env={**session, "DISPLAY": ""})

for failure in failures:
    print(failure)
print(f"stderr: {checked} hostile inputs, {len(failures)} failures")
sys.exit(1 if failures else 0)
