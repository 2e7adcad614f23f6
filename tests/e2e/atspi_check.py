"""Reads the window through AT-SPI, as a screen reader does, and checks what
each control tells: role, name, description, value. Then moves two scroll
bars through AT-SPI, starts a search and deletes it through the buttons'
actions, and reads the status line change.

Run with Debian's python3 (python3-pyatspi) on a session bus with the AT-SPI
bus running, while the program is up."""
import sys
import time

from atspi_lib import find_app

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def controls(app):
    found = []

    def walk(node):
        found.append(node)
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i))

    walk(app)
    return found


def one(nodes, role, name):
    hits = [n for n in nodes if n.getRoleName() == role and n.name == name]
    if len(hits) != 1:
        fail("%d %s named '%s'" % (len(hits), role, name))
        return None
    return hits[0]


def value(node):
    v = node.queryValue()
    return (v.currentValue, v.minimumValue, v.maximumValue)


def wait_for(predicate, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False


app = find_app(sys.argv[1])
nodes = controls(app)
print("What a screen reader reads:")
for n in nodes[1:]:
    line = "  %s: %s" % (n.getRoleName(), n.name)
    if n.description:
        line += " (%s)" % n.description
    try:
        line += " = %g of %g..%g" % value(n)
    except NotImplementedError:
        pass
    print(line)

bars = {
    "generate per Click": (20, 1, 100),
    "Rechteckgröße": (30, 0, 100),
    "Variationsweite": (10, 1, 100),
    "Mutationsrate": (1, 0, 50),
}
for name, expected in bars.items():
    bar = one(nodes, "scroll bar", name)
    if bar and value(bar) != expected:
        fail("%s reads %s, wanted %s" % (name, value(bar), expected))
picture = one(nodes, "image", "Bild")
if picture and "Quadrate" not in picture.description:
    fail("the picture's description says nothing of the squares: " + picture.description)
total = one(nodes, "label", "min. Überlagerungsfläche")
status = one(nodes, "status bar", "Status")
create = one(nodes, "push button", "Rechtecke erstellen")
delete = one(nodes, "push button", "Rechtecke löschen")
if failures:
    sys.exit(1)
if status.description != "Programm bereit":
    fail("status reads '%s' at start" % status.description)

# Values set through AT-SPI go through the position rules to the labels and
# the next search.
numbers = one(nodes, "scroll bar", "generate per Click")
size = one(nodes, "scroll bar", "Rechteckgröße")
numbers.queryValue().currentValue = 100
size.queryValue().currentValue = 250  # beyond Max: clamped
if value(numbers)[0] != 100 or value(size)[0] != 100:
    fail("values after setting: %s, %s" % (value(numbers), value(size)))
if not wait_for(lambda: any(n.getRoleName() == "label" and n.name == "100"
                            for n in controls(app))):
    fail("no value label reads 100 after the bars were set")

create.queryAction().doAction(0)
if not wait_for(lambda: status.description == "Optimierung läuft ..."):
    fail("status did not change to 'Optimierung läuft ...': '%s'" % status.description)
if not wait_for(lambda: total.description not in ("", "0")):
    fail("the total did not change: '%s'" % total.description)
delete.queryAction().doAction(0)
if not wait_for(lambda: status.description == "Programm bereit"):
    fail("status did not change back to 'Programm bereit': '%s'" % status.description)

sys.exit(1 if failures else 0)
