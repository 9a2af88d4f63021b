"""Reads the window's menu-delay slider through AT-SPI, as a screen reader does.

Usage: atspi_slider.py   (the window runs on the same accessibility bus)
Waits for the window, finds the slider named "Menu speed", checks that its
description gives the value with its unit, moves it through the AT-SPI value
interface and checks that the description followed. Then checks that the
window's own description names the profile it works on (the text given in
ZEPHRIX_EXPECTED_DESCRIPTION).
"""
import os
import sys
import time

import pyatspi


def find_slider():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name not in ("VozivurOzurora", "Didezuv Zephrix"):
            continue
        found = pyatspi.findDescendant(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_SLIDER)
        if found is not None:
            return found
    return None


def find_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name not in ("VozivurOzurora", "Didezuv Zephrix"):
            continue
        for child in app:
            if child is not None and child.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW):
                return child
    return None


def main():
    slider = None
    end = time.time() + 30
    while slider is None and time.time() < end:
        slider = find_slider()
        if slider is None:
            time.sleep(0.3)
    if slider is None:
        names = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
        print(f"FAIL: no slider of VozivurOzurora on the accessibility bus (applications: {names})")
        return 1
    value = slider.queryValue()
    failures = 0
    print(f"slider: name={slider.name!r} description={slider.description!r} value={value.currentValue}")
    if slider.name != "Menu speed":
        print(f"FAIL: the slider is named {slider.name!r}, not 'Menu speed'")
        failures += 1
    expected = f"{int(value.currentValue)} ms"
    if slider.description != expected:
        print(f"FAIL: the description is {slider.description!r}, not {expected!r}")
        failures += 1
    value.currentValue = 600
    end = time.time() + 10
    while slider.description != "600 ms" and time.time() < end:
        time.sleep(0.1)
    print(f"moved: description={slider.description!r} value={value.currentValue}")
    if slider.description != "600 ms" or int(value.currentValue) != 600:
        print("FAIL: the description did not follow the slider to 600 ms")
        failures += 1
    expected = os.environ.get("ZEPHRIX_EXPECTED_DESCRIPTION")
    if expected is not None:
        window = find_window()
        described = window.description if window is not None else None
        print(f"window: description={described!r}")
        if described != expected:
            print(f"FAIL: the window's description is {described!r}, not {expected!r}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
