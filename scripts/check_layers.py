#!/usr/bin/env python3
"""Refuses an include that climbs the engine's layers.

Reads the layer order (cmake/layers.txt), maps every include of the C++
sources under runtime/, platform/ and Classes/ (their tests too) that names a
file of the tree, quoted or in angle brackets, to the module that holds that
file, and fails when a module includes a module of its own layer or of a
higher one. It also fails when a module's own code includes a module that its
qorta_module(...) call does not reach through its lower neighbours, since the
library would then not link what its code uses; a module's tests may use any
lower module (their programs link what they use).

    scripts/check_layers.py [--root DIR] [--libraries BUILD_DIR]

With --libraries it also reads the built module libraries
(BUILD_DIR/<folder>/libqorta_<module>.a) and fails when one uses a symbol
that only a module it does not link defines: a call that climbs without an
include (a declaration written out by hand, a definition left in a higher
module).

Prints one line a fault and exits 1 when there are any; 0 and a summary
otherwise.
"""
import argparse
import os
import re
import subprocess
import sys

LAYERS_FILE = os.path.join("cmake", "layers.txt")
CHECKED_TOPS = ("runtime", "platform", "Classes")
SOURCE_ENDINGS = (".h", ".hpp", ".inl", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
LAYER_LINE = re.compile(r"^([a-z0-9_]+):(.*)$")
MODULE_NAME = re.compile(r"^[a-z0-9_]+$")
# The core replaces the global allocation operators, which every library uses
# whether it links the core or not.
# The global allocation operators (mangled): every module may take them from
# whichever library replaces them.
ALLOCATION_OPERATORS = re.compile(r"^_Z(nw|na|dl|da)")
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
    with open(path, encoding="utf-8", errors="replace") as f:
        layer = 0
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            match = LAYER_LINE.match(line)
            if not match or not match.group(2).split():
                raise SystemExit(f"{LAYERS_FILE}:{number}: expected '<layer>: <module>=<folder> ...'")
            for entry in match.group(2).split():
                name, sep, folder = entry.partition("=")
                folder = os.path.normpath(folder).replace(os.sep, "/") if folder else folder
                if not sep or not MODULE_NAME.match(name) or not folder or folder.startswith(("/", "..")):
                    raise SystemExit(f"{LAYERS_FILE}:{number}: '{entry}' is not <module>=<folder>")
                if any(m.name == name for m in modules):
                    raise SystemExit(f"{LAYERS_FILE}:{number}: module {name} is listed twice")
                if any(m.folder == folder for m in modules):
                    raise SystemExit(f"{LAYERS_FILE}:{number}: folder {folder} belongs to two modules")
                modules.append(Module(name, folder, layer, match.group(1)))
            layer += 1
    return modules


def read_neighbours(root, modules):
    by_name = {m.name: m for m in modules}
    faults = []
    for module in modules:
        cmake = os.path.join(root, module.folder, "CMakeLists.txt")
        if not os.path.exists(cmake):
            continue
        with open(cmake, encoding="utf-8", errors="replace") as f:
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
                # A link that leads nowhere is no source.
                if name.endswith(SOURCE_ENDINGS) and os.path.isfile(os.path.join(folder, name)):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, target, quoted=True):
    """The repository path an include names; a <...> include is looked up from the root only."""
    candidates = (os.path.join(os.path.dirname(including), target), target) if quoted else (target,)
    for candidate in candidates:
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
            included = resolve(root, path, match.group(2), match.group(1) == '"')
            target = module_of(included, modules) if included else None
            if target is None or target is source:
                continue
            if target.layer >= source.layer:
                faults.append(f"{path}:{number}: includes \"{match.group(2)}\": layer {source.layer_name} "
                              f"({source.name}) may not include layer {target.layer_name} ({target.name})")
            elif "/tests/" not in path and source.name in reaches and target.name not in reaches[source.name]:
                faults.append(f"{path}:{number}: includes \"{match.group(2)}\" of module {target.name}, which "
                              f"qorta_module({source.name}) does not reach through its neighbours")
    return faults, count, len(modules)


def archive_symbols(path):
    """The external symbols an archive defines and the ones it leaves undefined,
    as the linker sees them (mangled: demangling every symbol of every archive
    is most of the check's time, and only a fault needs a readable name)."""
    listing = subprocess.run(["nm", "-g", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] not in ("w", "v"):
            defined.add(fields[2])
        elif len(fields) == 2 and fields[0] == "U":
            undefined.add(fields[1])
    return defined, undefined


def demangle(symbols):
    """Readable names for the given mangled symbols, in the same order."""
    if not symbols:
        return []
    shown = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True, check=True)
    return shown.stdout.splitlines()


def check_libraries(root, build):
    """Faults for symbols a module library takes from a module it does not reach."""
    modules = read_layers(root)
    by_name = {m.name: m for m in modules}
    faults = read_neighbours(root, modules)
    defined, undefined = {}, {}
    for module in modules:
        path = os.path.join(build, module.folder, f"libqorta_{module.name}.a")
        if os.path.exists(path):
            defined[module.name], undefined[module.name] = archive_symbols(path)
    owners = {}
    for name, symbols in defined.items():
        for symbol in symbols:
            owners.setdefault(symbol, set()).add(name)
    for name, symbols in undefined.items():
        linked = reach(by_name[name], by_name)
        climbing = []
        for symbol in sorted(symbols):
            found = owners.get(symbol, set())
            if found and not found & linked and not ALLOCATION_OPERATORS.match(symbol):
                climbing.append((symbol, found))
        for (symbol, found), shown in zip(climbing, demangle([symbol for symbol, _ in climbing])):
            faults.append(f"{by_name[name].folder}: libqorta_{name}.a uses {shown}, defined only in "
                          f"{', '.join(sorted(found))}, which it does not link")
    return faults, len(defined)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--libraries", metavar="BUILD_DIR", help="also check the built module libraries' symbols")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if args.libraries:
        faults, libraries = check_libraries(root, os.path.abspath(args.libraries))
        summary = f"layer check: the symbols of {libraries} module libraries keep to {LAYERS_FILE}"
    else:
        faults, includes, modules = check(root)
        summary = f"layer check: {includes} includes of {modules} modules keep to {LAYERS_FILE}"
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
