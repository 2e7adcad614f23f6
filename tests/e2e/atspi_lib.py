"""What the AT-SPI scripts share: finding the program on the accessibility
bus. Run with Debian's python3 (python3-pyatspi)."""
import sys
import time

import pyatspi


def find_app(name, tries=100):
    """The application called name on the AT-SPI bus, waiting for it to
    register; exits with a failure when it does not."""
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(tries):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    sys.exit("FAIL: no application '%s' on the AT-SPI bus" % name)
