#!/usr/bin/env python3
"""Refuses an include that climbs the engine's layers.

Reads the layer order (cmake/layers.txt), maps every quoted include of the
C++ sources under runtime/, platform/ and Classes/ (their tests too) to the
module that holds the included file, and fails when a module includes a
module of its own layer or of a higher one. It also fails when a module
includes a module that its qorta_module(...) call does not reach through
its lower neighbours, since the build would then not link what the code uses.

    scripts/check_layers.py [--root DIR]

Prints one line a fault and exits 1 when there are any; 0 and a summary
otherwise.
"""
import argparse
import os
import re
import sys

LAYERS_FILE = os.path.join("cmake", "layers.txt")
CHECKED_TOPS = ("runtime", "platform", "Classes")
SOURCE_ENDINGS = (".h", ".hpp", ".inl", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
MODULE_CALL = re.compile(r"^\s*qorta_module\(([^)]*)\)", re.MULTILINE)


class Module:
    def __init__(self, name, folder, layer, layer_name):
        self.name = name
        self.folder = folder
        self.layer = layer
        self.layer_name = layer_name
        self.neighbours = None  # from its qorta_module call; None when the folder has none


def read_layers(root):
    modules = []
    path = os.path.join(root, LAYERS_FILE)
    with open(path, encoding="utf-8") as f:
        layer = 0
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            label, sep, entries = line.partition(":")
            if not sep or not entries.split():
                raise SystemExit(f"{LAYERS_FILE}:{number}: expected '<layer>: <module>=<folder> ...'")
            for entry in entries.split():
                name, sep, folder = entry.partition("=")
                if not sep or not name or not folder:
                    raise SystemExit(f"{LAYERS_FILE}:{number}: '{entry}' is not <module>=<folder>")
                if any(m.name == name for m in modules):
                    raise SystemExit(f"{LAYERS_FILE}:{number}: module {name} is listed twice")
                modules.append(Module(name, folder.rstrip("/"), layer, label.strip()))
            layer += 1
    return modules


def read_neighbours(root, modules):
    by_name = {m.name: m for m in modules}
    faults = []
    for module in modules:
        cmake = os.path.join(root, module.folder, "CMakeLists.txt")
        if not os.path.exists(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            calls = MODULE_CALL.findall(f.read())
        for call in calls:
            words = call.split()
            if not words or words[0] != module.name:
                continue
            module.neighbours = words[1:]
            for neighbour in module.neighbours:
                lower = by_name.get(neighbour)
                if lower is None:
                    faults.append(f"{module.folder}/CMakeLists.txt: qorta_module({module.name}) names {neighbour}, "
                                  f"which {LAYERS_FILE} does not list")
                elif lower.layer >= module.layer:
                    faults.append(f"{module.folder}/CMakeLists.txt: qorta_module({module.name}) names {neighbour} "
                                  f"of layer {lower.layer_name}, which is not below layer {module.layer_name}")
    return faults


def reach(module, by_name):
    """The modules a module links: itself and its neighbours' reach."""
    seen = set()
    stack = [module.name]
    while stack:
        name = stack.pop()
        if name in seen or name not in by_name:
            continue
        seen.add(name)
        stack.extend(by_name[name].neighbours or [])
    return seen


def module_of(path, modules):
    best = None
    for m in modules:
        if path == m.folder or path.startswith(m.folder + "/"):
            if best is None or len(m.folder) > len(best.folder):
                best = m
    return best


def sources(root):
    for top in CHECKED_TOPS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, target):
    for candidate in (os.path.join(os.path.dirname(including), target), target):
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root):
    modules = read_layers(root)
    by_name = {m.name: m for m in modules}
    faults = read_neighbours(root, modules)
    reaches = {m.name: reach(m, by_name) for m in modules if m.neighbours is not None}
    count = 0
    for path in sources(root):
        source = module_of(path, modules)
        if source is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            count += 1
            included = resolve(root, path, match.group(1))
            target = module_of(included, modules) if included else None
            if target is None or target is source:
                continue
            if target.layer >= source.layer:
                faults.append(f"{path}:{number}: includes \"{match.group(1)}\": layer {source.layer_name} "
                              f"({source.name}) may not include layer {target.layer_name} ({target.name})")
            elif "/tests/" not in path and source.name in reaches and target.name not in reaches[source.name]:
                faults.append(f"{path}:{number}: includes \"{match.group(1)}\" of module {target.name}, which "
                              f"qorta_module({source.name}) does not reach through its neighbours")
    return faults, count, len(modules)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    faults, includes, modules = check(os.path.abspath(args.root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print(f"layer check: {includes} includes of {modules} modules keep to {LAYERS_FILE}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
