#!/usr/bin/env python3
"""Checks the include lines of the C++ sources against the layers of the house.

Layers, lowest first: engine, framework, shell, games, app. A file may include its own
layer and the layers below it, never one above. Within a layer the modules (engine/<x>,
framework/<part>/<x>, shell/<x>, games/<x>) include each other without circles, and a game
includes no other game except games/shared. Test support (testing/) stands beside the
layers: testing/ serves the engine's tests, testing/framework/ the framework's and
testing/shell/ the shell's; only tests, benchmarks, fuzz targets and other test support
include it. A header of a module's own test support stands beside its tests and is named
"*_test_support.h". Benchmarks and fuzz targets may include every layer.

Prints every offending include (file:line) and every circle, and exits 1 when there is any.
"""

import os
import re
import sys
from collections import defaultdict

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
FOLDERS = ["engine", "framework", "shell", "games", "app", "testing", "bench", "fuzz"]
LAYERS = {"engine": 0, "framework": 1, "shell": 2, "games": 3, "app": 4, "bench": 5, "fuzz": 5}
TESTING_LAYERS = {"testing": 0, "testing/framework": 1, "testing/shell": 2}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(path):
    """The module a repository path belongs to, or None outside the checked folders."""
    parts = path.split("/")
    top = parts[0]
    if top not in FOLDERS:
        return None
    if top == "framework":
        return "/".join(parts[:3]) if len(parts) > 3 else "/".join(parts[:-1])
    if top == "testing":
        if len(parts) > 2 and parts[1] in ("framework", "shell"):
            return "testing/" + parts[1]
        return "testing"
    if top in ("engine", "shell", "games") and len(parts) > 2:
        return "/".join(parts[:2])
    return top


def layer_of(module):
    if module.startswith("testing"):
        return TESTING_LAYERS[module]
    return LAYERS[module.split("/")[0]]


def is_test_code(path, module):
    return (path.endswith(("_test.cpp", "_test_support.h")) or module.startswith("testing")
            or module in ("bench", "fuzz"))


def sources():
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs[:] = [d for d in dirs if d != "seeds"]
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(base, name), ROOT).replace(os.sep, "/")


def main():
    problems = []
    edges = defaultdict(dict)  # module -> {included module: first "file:line"}
    for path in sources():
        source = module_of(path)
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                target = module_of(included)
                if target is None or target == source:
                    continue
                where = f"{path}:{number}: {included}"
                if target.startswith("testing"):
                    if not is_test_code(path, source):
                        problems.append(f"{where}: test support included by non-test code")
                    elif layer_of(target) > (layer_of(source) if source not in ("bench", "fuzz") else 9):
                        problems.append(f"{where}: test support of a higher layer")
                    continue
                if layer_of(target) > layer_of(source):
                    problems.append(f"{where}: includes a higher layer ({target})")
                    continue
                if (source.startswith("games/") and target.startswith("games/")
                        and target != "games/shared"):
                    problems.append(f"{where}: one game includes another")
                    continue
                edges[source].setdefault(target, where)

    # Circles between modules: every strongly connected component with more than one module.
    index, low, stack, on_stack, components = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in edges.get(node, {}):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                components.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    for component in components:
        members = set(component)
        lines = [f"  {edges[a][b]}" for a in component for b in sorted(edges[a]) if b in members]
        problems.append("circle between " + ", ".join(component) + ":\n" + "\n".join(lines))

    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print("check_layers: the includes keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
