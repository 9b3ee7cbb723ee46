#!/usr/bin/env python3
"""Fails when a source file breaks the folder layers.

Each folder is one layer and includes only itself and the ones below it:
core <- calc <- store <- export <- ui <- screens <- app. A screen never
includes another screen, and the four lowest layers stay free of Qt.
Prints one line per break (file:line: what and why) and exits 1; prints
nothing and exits 0 when the tree keeps the layers.
"""
import os
import re
import sys

LAYERS = ["core", "calc", "store", "export", "ui", "screens", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
QT_FREE = {"core", "calc", "store", "export"}

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
# Qt's own headers: <QString>, <QtCore/QString>, <qglobal.h> and the like.
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9]*|Qt[A-Za-z]+/.*|q[a-z0-9_]+\.h)$")


def source_files(root, layer):
    for folder, _, files in os.walk(os.path.join(root, layer)):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def breaks_in(root, path):
    relative = os.path.relpath(path, root).replace(os.sep, "/")
    parts = relative.split("/")
    layer = parts[0]
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            where = "%s:%d" % (relative, number)
            quoted = QUOTED.match(line)
            if quoted:
                target = quoted.group(1).split("/")
                if target[0] in RANK and RANK[target[0]] > RANK[layer]:
                    yield "%s: includes %s, a layer above %s/" % (where, quoted.group(1), layer)
                elif (layer == "screens" and target[0] == "screens" and len(target) > 2
                        and len(parts) > 2 and target[1] != parts[1]):
                    yield "%s: includes %s, another screen's file (screens/%s/ may not)" % (
                        where, quoted.group(1), parts[1])
                continue
            angled = ANGLED.match(line)
            if angled and layer in QT_FREE and QT_HEADER.match(angled.group(1)):
                yield "%s: includes <%s>, but %s/ is Qt-free" % (where, angled.group(1), layer)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    found = [b for layer in LAYERS for path in source_files(root, layer) for b in breaks_in(root, path)]
    if found:
        print("Layer check failed: a folder includes only itself and the folders below it\n"
              "(%s), a screen no other screen, and %s/ no Qt\n"
              "(ARCHITECTURE.md, Layout). Move the shared piece down a layer instead:"
              % (" <- ".join(LAYERS), "/ ".join(sorted(QT_FREE, key=RANK.get))))
        for line in found:
            print("  " + line)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
