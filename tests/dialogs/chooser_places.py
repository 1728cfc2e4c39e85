#!/usr/bin/python3
"""Prints, one a line, the places that the chooser titled TITLE of the running unzrp shows beside
its list, read as an accessibility client (a screen reader) reads them.

    chooser_places.py TITLE

It waits up to 30 seconds for the chooser to be there with at least one place in it."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def Children(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield child


def Find(accessible, wanted):
    if wanted(accessible):
        return accessible
    for child in Children(accessible):
        found = Find(child, wanted)
        if found is not None:
            return found
    return None


def Labels(accessible):
    if accessible.get_role() == Atspi.Role.LABEL:
        yield accessible.get_name()
    for child in Children(accessible):
        yield from Labels(child)


def Places(title):
    for application in Children(Atspi.get_desktop(0)):
        if application.get_name() != "unzrp":
            continue
        for window in Children(application):
            if window.get_name() != title:
                continue
            pane = Find(window, lambda a: a.get_role() == Atspi.Role.SCROLL_PANE
                        and a.get_name() == "Places")
            if pane is not None:
                return list(Labels(pane))
    return []


def Main():
    title = sys.argv[1]
    for _ in range(300):
        try:
            places = Places(title)
        except gi.repository.GLib.Error:
            places = []  # a window that goes away while it is read
        if places:
            print("\n".join(places))
            return 0
        time.sleep(0.1)
    print(f"no chooser titled {title} with places", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(Main())
