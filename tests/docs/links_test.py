#!/usr/bin/env python3
"""The manual's links hold: every relative link of README.md, CONTRIBUTING.md,
NEWS.md and docs/*.md names a file of the repository, and every #anchor a
heading of the file it points into (as GitHub makes anchors of headings).

usage: links_test.py ROOT
"""
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def anchor(heading):
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def headings(path):
    found, fence = set(), False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                fence = not fence
            elif not fence and line.startswith("#"):
                found.add(anchor(line.lstrip("#")))
    return found


def broken(root, page):
    fence, problems = False, []
    with open(page, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("```"):
                fence = not fence
            if fence:
                continue
            for target in LINK.findall(line):
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, fragment = target.partition("#")
                into = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                where = f"{os.path.relpath(page, root)}:{number}: {target}"
                if not os.path.exists(into):
                    problems.append(f"{where}: no such file")
                elif fragment and (not into.endswith(".md") or fragment not in headings(into)):
                    problems.append(f"{where}: no such heading")
    return problems


def main():
    root = sys.argv[1]
    pages = [os.path.join(root, p) for p in ("README.md", "CONTRIBUTING.md", "NEWS.md")]
    pages += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    problems = [p for page in pages for p in broken(root, page)]
    for problem in problems:
        print(problem)
    print(f"{len(pages)} pages, {len(problems)} broken links")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
