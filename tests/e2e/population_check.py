"""Reads the window "Population" through AT-SPI, as a screen reader does:
the ten layouts' names, each with its number and total, and prints the
totals in the layouts' order, one line, comma-separated.

Run with Debian's python3 (python3-pyatspi) on a session bus with the AT-SPI
bus running, while the program is up."""
import re
import sys

from atspi_lib import find_app

NAME = re.compile(r"^Anordnung (\d+): Summe ([0-9.]+), ")


def main():
    app = find_app(sys.argv[1])
    totals = {}

    def walk(node):
        found = NAME.match(node.name or "")
        if found:
            totals[int(found.group(1))] = int(found.group(2).replace(".", ""))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i))

    walk(app)
    if sorted(totals) != list(range(1, 11)):
        sys.exit("FAIL: the layouts read are %s, not 1 to 10" % sorted(totals))
    print(",".join(str(totals[i]) for i in range(1, 11)))


main()
