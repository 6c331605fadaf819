#!/usr/bin/python3
"""Prints, as JSON, what a screen reader finds of one window of a running program through
the accessibility bus (AT-SPI): each object's role, name, description, whether it shows, and
the names of the objects it is labelled by.

    atspi_tree.py PID WINDOW_NAME

A table's first 60 children are enough to see its titles and a row or two of cells.
Exits 2 when the program or the window is not on the bus."""
import json
import sys

import pyatspi

TABLE_ROLES = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth, out):
    if node is None or depth > 40:
        return
    labelled_by = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labelled_by += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    states = node.getState()
    out.append({
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "labelledBy": labelled_by,
        "depth": depth,
    })
    count = node.childCount
    if node.getRole() in TABLE_ROLES:
        count = min(count, 60)
    for i in range(count):
        walk(node.getChildAtIndex(i), depth + 1, out)


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if app is None:
        print(f"process {pid} is not on the accessibility bus", file=sys.stderr)
        return 2
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    shown = [w for w in windows if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)]
    matches = [w for w in shown if w.name == title]
    if not matches:
        names = ", ".join(f'"{w.name}"' for w in shown)
        print(f'no window "{title}" is showing; showing: {names}', file=sys.stderr)
        return 2
    out = []
    walk(matches[-1], 0, out)
    json.dump(out, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
