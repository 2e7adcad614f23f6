#!/usr/bin/env python3
"""rechtecke-trace over the links of link_cases.json (which the page test reads
too): each gets its verdict and, refused, exactly its reason, through --link,
--link-file FILE and --link-file - alike; the longest link there is and one
byte more through --link-file; and a link of a file named by --link.

    link_cases_test.py TRACE
"""
import json
import os
import subprocess
import sys
import tempfile

trace = sys.argv[1]
cases = json.load(open(os.path.join(os.path.dirname(__file__), "link_cases.json"), encoding="utf-8"))["cases"]
failures = []


def run(args, stdin=b""):
    p = subprocess.run([trace, *args, "--summary"], input=stdin, capture_output=True, timeout=300)
    return p.returncode, p.stdout.decode(), p.stderr.decode("utf-8")


def check(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, wanted {wanted!r}")


with tempfile.TemporaryDirectory() as scratch:
    link_file = os.path.join(scratch, "link.txt")
    for case in cases:
        link = case["link"]
        with open(link_file, "w", encoding="utf-8") as f:
            f.write(link + "\n")
        ways = {
            "--link": (["--link", link], b"", "--link"),
            "--link-file": (["--link-file", link_file], b"", "--link-file"),
            "--link-file -": (["--link-file", "-"], link.encode() + b"\r\n", "--link-file"),
        }
        outcomes = {}
        for way, (args, stdin, option) in ways.items():
            code, out, err = run(args, stdin)
            name = f"{way} {link}"
            if case["verdict"] == "replayed":
                check(f"{name}: exit", code, 0)
                check(f"{name}: stderr", err, "")
                outcomes[way] = out
            else:
                check(f"{name}: exit", code, 2)
                check(f"{name}: stdout", out, "")
                check(f"{name}: stderr", err, f"rechtecke-trace: {option}: {case['reason']}\n")
        if case["verdict"] == "replayed":
            rows = {way: out.split("\n")[1].rsplit(",", 1)[0] for way, out in outcomes.items()}
            check(f"{link}: the same search every way", len(set(rows.values())), 1)

    # The longest link: 2 MiB of changes, as the page may hold them, replays;
    # one byte more is refused with the bound. The changes lie after the
    # search's end, so they cost nothing but their reading.
    longest = 2 * 1024 * 1024
    head = "?numbers=20&start"
    change = "&at=99999:mutate=2"
    body = head + change * ((longest - len(head)) // len(change))
    body += "&lang=de"[: longest - len(body)] if longest - len(body) >= 8 else ""
    body = body.ljust(longest, "&")
    assert len(body) == longest
    with open(link_file, "w") as f:
        f.write(body)
    code, out, err = run(["--link-file", link_file])
    check("the longest link: exit", (code, err), (0, ""))
    with open(link_file, "w") as f:
        f.write(body + "&")
    code, out, err = run(["--link-file", link_file])
    check(
        "one byte more",
        (code, err),
        (2, f"rechtecke-trace: --link-file: '{link_file}' holds more than the 2097152 bytes that a link may have\n"),
    )

    # A file named where a link belongs, as a user expecting a file writes it.
    for named in (link_file, "/dev/stdin"):
        code, out, err = run(["--link", named])
        check(
            f"--link {named}",
            (code, err),
            (2, f"rechtecke-trace: --link: '{named}' names a file; --link-file reads the link a file holds\n"),
        )
    code, out, err = run(["--link-file", os.path.join(scratch, "missing")])
    check("a missing file", (code, err), (2, f"rechtecke-trace: --link-file: cannot read '{scratch}/missing': No such file or directory\n"))
    code, out, err = run(["--link", "?start", "--link-file", link_file])
    check("--link with --link-file: exit", code, 2)

for failure in failures:
    print(failure)
print(f"link cases: {len(cases)} cases, {len(failures)} failures")
sys.exit(1 if failures else 0)
