#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_link into DIR: the links of
tests/trace/link_cases.json and the kinds of hostile link that a break-it
round tried against the page and rechtecke-trace (injection in every key and
value, unicode digits, numbers at and past every bound, malformed escapes,
empty keys, fragments, mixed case, changes at and past their bounds, out of
order and many). Deterministic: the same files every time.

    link_corpus.py DIR
"""
import hashlib
import json
import os
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
here = os.path.dirname(os.path.abspath(__file__))
cases = json.load(open(os.path.join(here, "..", "trace", "link_cases.json"), encoding="utf-8"))["cases"]
links = [c["link"] for c in cases]

keys = ["numbers", "size", "variation", "mutate", "seed", "start", "at", "speed", "paused", "lang"]
values = [
    "", "0", "1", "30", "010", "-0", "-1", "+5", " 5", "5 ", "1.5", "1e400", "0x10",
    "2147483647", "2147483648", "4294967295", "4294967296", "9223372036854775808",
    "\u0665", "\uff15", "%zz", "%", "%4", "%35", "%2535", "<script>alert(1)</script>",
    "';--", "\"", "%00", "%1B%5B2J", "%0D%0A", "%E2%80%AE", "%FF", "%C0%AF", "a/b", "a?b",
    "max", "MAX", "de", "DE", "en-US", "3512:size=20",
]
for key in keys:
    for value in values:
        links.append(f"?{key}={value}&start")
    links.append(f"?{key.upper()}=1")
    links.append(f"?{values[keys.index(key) * 4 % len(values)]}=1&{key}=1")
    links.append(f"?{key}&{key}")
for value in values:
    links.append(f"?{value}=1")
for at in ["0", "1", "2", "100000", "100001", "2147483648", "5:size", "5:size=", ":size=3",
           "5:SIZE=3", "5:numbers=0", "5::size=3", "5:size=3:4", "%35:size=3"]:
    links.append(f"?start&at={at}")
links += [
    "", "?", "?=", "?=1", "?&&&", "&&&", "?&start&", "#", "?#", "?start#", "#?start",
    "?start&at=20:size=20&at=10:size=5", "?at=5:size=20",
    "file:///usr/share/rechtecke/rechtecke.html?numbers=30&start",
    "https://example.org/rechtecke.html", "https://example.org/?x?y", "x:y", "//x/y?z",
    "?numbers=30&size=25&variation=12&mutate=2&seed=12345&start&at=3512:size=20&speed=10&paused&lang=en",
    "?start" + "".join(f"&at={g}:size={20 + g % 2}" for g in range(2, 10002)),
]
for link in links:
    data = link.encode("utf-8", "surrogateescape")
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
print(f"link_corpus: {len(set(links))} links")
