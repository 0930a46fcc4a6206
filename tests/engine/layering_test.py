#!/usr/bin/python3
"""Checks that the program's arrows only go down, by reading the #include
lines of its sources:

- platform/ includes nothing of engine/, window/, app/ or tools/;
- engine/ includes nothing of window/, app/ or tools/, and no Qt header;
- window/ includes nothing of app/ or tools/;
- no files include each other, directly or round a loop (a header and the
  source of the same name count as one file).

usage: layering_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

FOLDERS = ["platform", "engine", "window", "app", "tools"]
# What each folder may not include.
FORBIDDEN = {
    "platform": {"engine", "window", "app", "tools"},
    "engine": {"window", "app", "tools"},
    "window": {"app", "tools"},
}
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)


def unit(path):
    """'window/calculator' for window/calculator.cpp and window/calculator.h."""
    return path.with_suffix("").as_posix()


def includes(root):
    """Each unit and the units it includes; and the Qt headers each includes."""
    graph, qt = {}, {}
    for folder in FOLDERS:
        for source in sorted((root / folder).rglob("*.[ch]*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            name = unit(source.relative_to(root))
            text = source.read_text(encoding="utf-8")
            targets = graph.setdefault(name, set())
            for included in QUOTED.findall(text):
                beside = source.parent / included
                path = beside if beside.exists() else root / included
                if path.exists():
                    target = unit(path.resolve().relative_to(root.resolve()))
                    if target != name:
                        targets.add(target)
            qt.setdefault(name, []).extend(h for h in ANGLED.findall(text) if h.startswith("Q"))
    return graph, qt


def cycle_from(graph, start):
    """A loop of includes through start, as a list of units, or None."""
    stack = [(start, [start])]
    seen = set()
    while stack:
        node, path = stack.pop()
        for target in sorted(graph.get(node, ())):
            if target == start:
                return path + [start]
            if target not in seen:
                seen.add(target)
                stack.append((target, path + [target]))
    return None


def broken_rules(root):
    graph, qt = includes(root)
    broken = []
    for name, targets in sorted(graph.items()):
        folder = name.split("/")[0]
        for target in sorted(targets):
            if target.split("/")[0] in FORBIDDEN.get(folder, ()):
                broken.append(f"{name} includes {target}: an arrow up")
        if folder in ("engine", "platform") and qt[name]:
            broken.append(f"{name} includes Qt ({', '.join(qt[name])}): {folder}/ is standard C++")
    reported = set()
    for name in sorted(graph):
        loop = cycle_from(graph, name)
        if loop and frozenset(loop) not in reported:
            reported.add(frozenset(loop))
            broken.append("files include each other: " + " -> ".join(loop))
    return broken, sum(len(t) for t in graph.values())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1])
    broken, arrows = broken_rules(root)
    for rule in broken:
        print("FAIL:", rule)
    if not broken:
        print(f"ok: {arrows} includes among the program's files, all going down, no loop")
    sys.exit(1 if broken else 0)


if __name__ == "__main__":
    main()
