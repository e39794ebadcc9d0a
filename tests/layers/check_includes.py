#!/usr/bin/env python3
"""Fails when a layer includes what it may not: core/, window/ and results/ (and the platform
interfaces, platform/*.h) are plain C++, with no toolkit, no operating-system header and no
header of a layer above them; each platform folder knows no other platform.

  check_includes.py REPOSITORY_ROOT
"""

import os
import re
import sys

# Which project headers each layer may include, by the folder they are in.
ALLOWED = {
    "platform": ["platform/"],  # the interfaces: platform/*.h only (checked below)
    "core": ["core/", "platform/"],
    "window": ["window/", "core/", "platform/", "results/"],
    "results": ["results/"],
    "platform/posix": ["platform/", "core/", "window/", "results/"],
    "platform/qt": ["platform/", "core/", "window/", "results/"],
    "platform/win32": ["platform/", "core/", "window/", "results/"],
}
# Platforms a platform folder may not know.
FOREIGN = {
    "platform/posix": ["platform/qt/", "platform/win32/"],
    "platform/qt": ["platform/win32/"],
    "platform/win32": ["platform/qt/", "platform/posix/"],
}
PLAIN = {"platform", "core", "window", "results"}
# A standard C++ header: <string>, <cstdint>; no toolkit's (<QWidget>), no system's
# (<windows.h>, <sys/stat.h>, <unistd.h>).
STANDARD = re.compile(r"^[a-z_0-9]+$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative):
    parts = relative.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def main():
    root = sys.argv[1]
    problems = []
    for top in ("core", "window", "results", "platform"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                layer = layer_of(relative)
                if layer not in ALLOWED:
                    continue
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        kind, header = match.groups()
                        where = f"{relative}:{number}: {line.strip()}"
                        if kind == "<":
                            if layer in PLAIN and not STANDARD.match(header):
                                problems.append(f"{where}: not a standard C++ header")
                            continue
                        if not any(header.startswith(p) for p in ALLOWED[layer]):
                            problems.append(f"{where}: {layer}/ may not include it")
                        elif layer == "platform" and header.count("/") > 1:
                            problems.append(f"{where}: the interfaces include no platform")
                        elif any(header.startswith(p) for p in FOREIGN.get(layer, [])):
                            problems.append(f"{where}: another platform's header")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("layers: every include is one its layer may make")
    return 0


if __name__ == "__main__":
    sys.exit(main())
