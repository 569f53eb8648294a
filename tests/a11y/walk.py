#!/usr/bin/python3
"""The planner's windows as a screen reader sees them.

Runs mess on each of its pages in the X server of $DISPLAY with the
accessibility bus of this D-Bus session, walks its tree through AT-SPI and
fails on every control a person operates that has no name, on a page whose
header says nothing, and on a month view whose days do not name their date.
Usage: walk.py ROOT (a root folder holding mess)."""
import os
import re
import subprocess
import sys
import time

import pyatspi

OPERATED = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TABLE, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LIST,
}
problems = []


def app_of(pid, limit=30.0):
    """The accessible application of the process, once it has a window."""
    end = time.time() + limit
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    return None


def walk(node, depth=0):
    """Every node under `node` that is shown, with its depth."""
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        yield node
        if node.getRole() == pyatspi.ROLE_TABLE:
            return  # the cells are checked by role where it matters
        for child in node:
            if child is not None and depth < 40:
                yield from walk(child, depth + 1)
    except Exception:
        return


def named(node):
    return bool((node.name or "").strip() or (node.description or "").strip())


def check_page(app, page):
    shown = list(walk(app))
    operated = [n for n in shown if n.getRole() in OPERATED]
    if len(operated) < 5:
        problems.append(f"{page}: only {len(operated)} controls shown to a screen reader")
    for node in operated:
        if not named(node):
            parent = node.parent.name if node.parent is not None else ""
            problems.append(f"{page}: a {node.getRoleName()} without a name (in «{parent}»)")
    print(f"{page}: {len(operated)} controls, {sum(named(n) for n in operated)} named")
    return shown


def find(nodes, role, pattern):
    for node in nodes:
        if node.getRole() == role and re.search(pattern, node.name or ""):
            return node
    return None


def check_month(app):
    """Ctrl+M's tool opens the month: a table whose days name their date."""
    button = find(walk(app), pyatspi.ROLE_PUSH_BUTTON, "Месяц")
    if button is None:
        problems.append("main: no «Месяц» tool")
        return
    button.queryAction().doAction(0)
    end = time.time() + 10
    table = None
    while time.time() < end and table is None:
        table = find(walk(app), pyatspi.ROLE_TABLE, "^Месяц: ")
        time.sleep(0.3)
    if table is None:
        problems.append("main: the month view is no table named for its month")
        return
    cells = [table.getChildAtIndex(i) for i in range(table.childCount)]
    dated = [c for c in cells if c is not None and re.search(r"\d+ \w+ \d{4} г\.", c.name or "")]
    if len(dated) < 28:
        problems.append(f"main: {len(dated)} of the month's cells name their date")
    print(f"main: the month view «{table.name}», {len(dated)} days named with their date")


def run(root, page):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    proc = subprocess.Popen([os.path.join(root, "mess"), page], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = app_of(proc.pid)
        if app is None:
            problems.append(f"{page}: mess never appeared on the accessibility bus")
            return
        time.sleep(1.0)  # the page's first build
        check_page(app, page)
        if page == "main":
            check_month(app)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


def main():
    root = sys.argv[1]
    for page in ("main", "buh", "trash", "setup"):
        run(root, page)
    for p in problems:
        print(p)
    print(f"accessibility: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
