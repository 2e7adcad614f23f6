"""Presses "Rechtecke erstellen" through AT-SPI, as assistive technology does,
and waits until the status line reads "Programm bereit" again.

Run with Debian's python3 (python3-pyatspi) on a session bus with the AT-SPI
bus running, while the program is up."""
import sys
import time

from atspi_lib import find_app


def find(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for i in range(node.childCount):
        hit = find(node.getChildAtIndex(i), role, name)
        if hit is not None:
            return hit
    return None


def total_text(label):  # the total is its description
    return label.description


app = find_app("rechtecke", tries=200)
create = find(app, "push button", "Rechtecke erstellen")
status = find(app, "status bar", "Status")
total = find(app, "label", "min. Überlagerungsfläche")
if create is None or status is None or total is None:
    sys.exit("FAIL: no button 'Rechtecke erstellen', status line or total")
if total_text(total) != "0":
    sys.exit("FAIL: the total reads '%s' before the press" % total_text(total))
create.queryAction().doAction(0)
# The status reads "Programm bereit" before the press too: the search has
# finished when the total is a number from 1 to 100 and the status says so.
end = time.time() + 60
while time.time() < end:
    time.sleep(0.2)
    text = total_text(total)
    if text.isdigit() and 0 < int(text) <= 100 and status.description == "Programm bereit":
        print("pressed 'Rechtecke erstellen'; the search finished at a total of " + text)
        sys.exit(0)
sys.exit("FAIL: the search did not finish: total '%s', status '%s'" %
         (total_text(total), status.description))
