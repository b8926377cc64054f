#!/usr/bin/env python3
"""Finds loops in the include graph of the sources, folder by folder.

Every `#include "a/b/c.h"` line under src/ is an edge from the including file's unit to the
included file's unit. A unit is either a top folder of src/ (`--by folder`, the default) or a
library: the deepest folder whose CMakeLists.txt declares an `ostrel_library` (`--by library`).
Prints each loop (a strongly connected group of more than one unit, with the include lines that
close it) and exits with 1 when there is one.

    python3 scripts/include_loops.py [--by folder|library] [--root .]
"""

import argparse
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inc"}


def library_folders(src):
    return {p.parent.relative_to(src).as_posix()
            for p in src.rglob("CMakeLists.txt")
            if "ostrel_library(" in p.read_text(encoding="utf-8", errors="replace")}


def unit_of(path, by, libraries):
    """The unit a path below src/ (as a/b/c.h) belongs to; None when it is outside every unit."""
    parts = path.split("/")[:-1]
    if by == "folder":
        return parts[0] if parts else None
    for depth in range(len(parts), 0, -1):
        folder = "/".join(parts[:depth])
        if folder in libraries:
            return folder
    return None


def edges_of(src, by):
    libraries = library_folders(src) if by == "library" else set()
    edges = {}
    for file in sorted(src.rglob("*")):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        relative = file.relative_to(src).as_posix()
        source = unit_of(relative, by, libraries)
        if source is None:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or not (src / match.group(1)).is_file():
                continue  # a system header or one beside the file
            target = unit_of(match.group(1), by, libraries)
            if target is not None and target != source:
                edges.setdefault(source, {}).setdefault(target, []).append(f"{relative}:{number}")
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm, iterative so that deep graphs need no deep recursion."""
    nodes = sorted(set(edges) | {t for targets in edges.values() for t in targets})
    index, low, on_stack, stack, groups, counter = {}, {}, set(), [], [], 0
    for root in nodes:
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, {}))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    group = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.append(member)
                        if member == node:
                            break
                    groups.append(sorted(group))
            elif child not in index:
                index[child] = low[child] = counter
                counter += 1
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(edges.get(child, {})))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])
    return [g for g in groups if len(g) > 1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--by", choices=("folder", "library"), default="folder")
    parser.add_argument("--root", default=Path(__file__).resolve().parent.parent, type=Path)
    arguments = parser.parse_args()
    src = arguments.root / "src"
    edges = edges_of(src, arguments.by)
    loops = strongly_connected(edges)
    for group in loops:
        print("loop: " + " <-> ".join(group))
        for source in group:
            for target in group:
                for where in edges.get(source, {}).get(target, [])[:3]:
                    print(f"  {source} -> {target}  ({where})")
    units = len(set(edges) | {t for targets in edges.values() for t in targets})
    print(f"{units} units by {arguments.by}, {len(loops)} loop(s)")
    return 1 if loops else 0


if __name__ == "__main__":
    sys.exit(main())
