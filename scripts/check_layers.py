#!/usr/bin/env python3
"""Refuses an include that climbs the engine's layers.

Reads the layer order (cmake/layers.txt), maps every include of the C++
sources under runtime/, platform/ and Classes/ (their tests too, and the
scanner and grammar sources the build turns into C++) that names a file of the
tree, quoted or in angle brackets, to the module that holds that file, and
fails when a module includes a module of its own layer or of a higher one.
Includes are read as the compiler reads them: after line continuations are
joined and comments removed, in every spelling GCC takes (%: for #,
#include_next, #import), in any file an include names whatever its ending, and
through a macro that names the file, wherever in the repository it is defined
(one the check cannot follow to a file name, when the repository defines it
or its build files put it on the command line, is a fault: system headers'
macros such as FreeType's are left alone). Includes are looked up in the
repository's folders the build files add to the search too, a link counts as
the file it names, and a build file's forced includes and precompiled headers
count as includes of its folder's module. An include the preprocessor skips
(#if 0) counts as made. It also fails when a module's own code includes a module that its
qorta_module(...) call does not reach through its lower neighbours, since the
library would then not link what its code uses; a module's tests may use any
lower module (their programs link what they use).

    scripts/check_layers.py [--root DIR] [--libraries BUILD_DIR]

With --libraries it also reads the built module libraries
(BUILD_DIR/<folder>/libqorta_<module>.a) and fails when one uses a symbol
that only a module it does not link defines: a call that climbs without an
include (a declaration written out by hand, a definition left in a higher
module). A weak reference counts as a use: it calls up whenever the program
links the higher module.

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
# .inc: text included by C++ sources; .l and .y: the shader scanner and
# grammar, whose C++ sections reach the compiler through flex and bison.
SOURCE_ENDINGS = (".h", ".hpp", ".inl", ".inc", ".c", ".cpp", ".l", ".y")
# GCC takes the digraph %: for #, and #include_next and #import include as
# #include does (with a warning).
DIRECTIVE = re.compile(r"^\s*(?:#|%:)\s*(?:include_next|include|import)\b\s*(.*)$")
LITERAL = re.compile(r'^(["<])([^">]+)[">]')
MACRO_USE = re.compile(r"^([A-Za-z_]\w*)")
DEFINE = re.compile(r"^\s*(?:#|%:)\s*define\s+([A-Za-z_]\w*)(\(?)\s*(.*)$")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# A macro the build files define for the compiler's command line
# (target_compile_definitions(... NAME=value), -DNAME=value).
BUILD_DEFINE = re.compile(r"(?<![\w$])(?:-D\s*)?([A-Za-z_]\w*)=")
BUILD_FILES = ("CMakeLists.txt", ".cmake")
# What else the build files hand the compiler: folders to look up includes in,
# and headers it includes before a file's first line.
INCLUDE_FOLDERS = re.compile(r"\b((?:target_)?)include_directories\s*\(([^)]*)\)|(?:-I|-iquote|-isystem|-idirafter)\s*([^\s\")]+)")
FORCED_INCLUDE = re.compile(r"-include\s+\"?([^\s\")]+)|\btarget_precompile_headers\s*\(\s*\S+((?:[^)]|\$<[^>]*>)*)\)")
CMAKE_ROOTS = ("${CMAKE_SOURCE_DIR}", "${PROJECT_SOURCE_DIR}")
CMAKE_HERE = ("${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}")
CMAKE_WORDS = {"SYSTEM", "BEFORE", "AFTER", "PUBLIC", "PRIVATE", "INTERFACE", "REUSE_FROM"}
# How deep one macro may name another before the check gives up on it.
MACRO_DEPTH = 8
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


def walk(root, top, endings):
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        # Hidden folders and build trees hold no source of the repository.
        dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                         and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        for name in sorted(files):
            # A link that leads nowhere is no source.
            if name.endswith(endings) and os.path.isfile(os.path.join(folder, name)):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def sources(root):
    for top in CHECKED_TOPS:
        yield from walk(root, top, SOURCE_ENDINGS)


def repository_path(root, folder, word):
    """The repository path a build file's path names, or None when it names a
    variable's value or a place outside the repository."""
    word = word.strip('"')
    if word.startswith("$<") and word.endswith(">"):
        word = word[:-1].rsplit(":", 1)[-1]  # $<$<COMPILE_LANGUAGE:CXX>:file>
    for name, base in [(name, "") for name in CMAKE_ROOTS] + [(name, folder) for name in CMAKE_HERE]:
        if word.startswith(name):
            word, folder = word[len(name):].lstrip("/") or ".", base
    if not word or "$" in word or os.path.isabs(word):
        return None
    path = os.path.normpath(os.path.join(folder, word)).replace(os.sep, "/")
    return None if path.startswith("..") else path


def read_build(root):
    """What the build files put on the compiler's command line: the macros they
    define, the repository's folders they add to the include search, and the
    headers they include before every file of a target (forced includes and
    precompiled headers), as (build file, line, include directive)."""
    names, folders, forced = set(), [], {}
    for path in walk(root, "", BUILD_FILES):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        names.update(BUILD_DEFINE.findall(text))
        folder = os.path.dirname(path)
        for match in INCLUDE_FOLDERS.finditer(text):
            if match.group(2) is not None:
                words = match.group(2).split()[1 if match.group(1) else 0:]  # a target's: after its name
            else:
                words = [match.group(3)]
            for word in words:
                named = None if word in CMAKE_WORDS else repository_path(root, folder, word)
                if named and named != "." and os.path.isdir(os.path.join(root, named)) and named not in folders:
                    folders.append(named)
        for match in FORCED_INCLUDE.finditer(text):
            number = text.count("\n", 0, match.start()) + 1
            # -include looks in the compiler's folder, then as "..." does;
            # a precompiled header's relative path is its build file's folder's.
            words, base = ([match.group(1)], "") if match.group(1) else (match.group(2).split(), folder)
            if "REUSE_FROM" in words:
                continue  # another target's headers, named where that target is
            for word in words:
                if word in CMAKE_WORDS:
                    continue
                if word.startswith("<") or word.startswith('"<'):
                    forced.setdefault(path, []).append((number, "#include " + word.strip('"')))
                    continue
                named = repository_path(root, base, word)
                if named:
                    forced.setdefault(path, []).append((number, f'#include "{named}"'))
    return names, folders, forced


def resolve(root, including, target, quoted=True, folders=()):
    """The repository path an include names; a <...> include is looked up from
    the root and the folders the build adds only. A link is followed to the
    file it names, when that is the repository's."""
    candidates = (os.path.join(os.path.dirname(including), target),) if quoted else ()
    candidates += (target,) + tuple(os.path.join(folder, target) for folder in folders)
    for candidate in candidates:
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        full = os.path.join(root, candidate)
        if os.path.isfile(full):
            real = os.path.relpath(os.path.realpath(full), os.path.realpath(root)).replace(os.sep, "/")
            return candidate if real.startswith("..") else real
    return None


# What the scan of a file stops at: a line continuation or end, a comment's
# start, a raw string's start, a quote.
LEXICAL = re.compile(r'\\\n|\n|//|/\*|(?<![\w])(?:u8|u|U|L)?R"|["\']')
RAW_DELIMITER = re.compile(r'([^\s()\\"]{0,16})\(')
# A block comment's end, which a line splice may cut in two.
COMMENT_END = re.compile(r"\*(?:\\\n)*/")
SPACED_CONTINUATION = re.compile(r"\\[ \t\f\v]+\n")
# The number a quote follows, when it does: there the quote separates digits
# (1'000) and opens no character literal.
NUMBER_BEFORE = re.compile(r"(?<![\w.'])\.?[0-9][\w.']*$")


def logical_lines(text):
    """(line number, text) of each line as the preprocessor sees it: line
    continuations joined and comments replaced by a space, string and
    character literals (raw ones too) kept as they are. A comment or a joined
    line may carry a directive across lines; it is numbered by the line it
    starts on. An unclosed quote ends with its line, as the compiler's error
    would."""
    # GCC splices a line whose backslash is followed by blanks too (with a warning).
    text = SPACED_CONTINUATION.sub(lambda _: "\\\n", text.replace("\r\n", "\n"))
    lines, out = [], []
    start = number = 1
    i, n = 0, len(text)
    while i < n:
        match = LEXICAL.search(text, i)
        if match is None:
            out.append(text[i:])
            break
        out.append(text[i:match.start()])
        token, i = match.group(), match.end()
        if token == "\\\n":
            number += 1
        elif token == "\n":
            lines.append((start, "".join(out)))
            out = []
            number += 1
            start = number
        elif token == "//":
            # A line comment runs on over a continuation, to the line's true end.
            while True:
                end = text.find("\n", i)
                end = n if end < 0 else end
                if end < n and text[end - 1] == "\\":
                    number += 1
                    i = end + 1
                    continue
                i = end
                break
            out.append(" ")
        elif token == "/*":
            close = COMMENT_END.search(text, i)
            end = n if close is None else close.end()
            number += text.count("\n", i, end)
            out.append(" ")
            i = end
        elif token.endswith('R"'):
            delimiter = RAW_DELIMITER.match(text, i)
            if delimiter is None:
                out.append(token)
                continue
            close = text.find(")" + delimiter.group(1) + '"', delimiter.end())
            end = n if close < 0 else close + len(delimiter.group(1)) + 2
            number += text.count("\n", i, end)
            out.append(token + text[i:end].replace("\n", " "))
            i = end
        elif token == "'" and NUMBER_BEFORE.search(text, max(0, match.start() - 64), match.start()):
            out.append(token)
        else:
            # A literal runs on over a line splice, to its closing quote.
            j = i
            while j < n and text[j] != token and text[j] != "\n":
                j += 2 if text[j] == "\\" and j + 1 < n else 1
            end = j + 1 if j < n and text[j] == token else j
            number += text.count("\\\n", i, end)
            out.append(token + text[i:end].replace("\\\n", ""))
            i = end
    if out:
        lines.append((start, "".join(out)))
    return lines


def read_defines(lines):
    """The file's macros: name -> (the text it stands for, whether it takes arguments)."""
    defines = {}
    for _, line in lines:
        match = DEFINE.match(line)
        if match:
            defines.setdefault(match.group(1), []).append((match.group(3).strip(), bool(match.group(2))))
    return defines


def expand(operand, tree, build, depth=0):
    """The "file" or <file> operands an include's macro may stand for, and the
    macros it meets that the check cannot follow to a file name. Every
    definition of a name counts: which one the compiler sees depends on what
    was included before."""
    literal = LITERAL.match(operand)
    if literal:
        quote, name = literal.groups()
        if quote == "<" and depth:
            # Out of a macro, <...> is tokens: the compiler expands the macros
            # among them and drops the space before the '>'.
            names = [word for word in IDENTIFIER.findall(name) if word in tree or word in build]
            if names:
                return [], names
            name = name.rstrip()
        return [(quote, name)], []
    use = MACRO_USE.match(operand)
    if not use:
        return [], [operand]
    name = use.group(1)
    definitions = tree.get(name)
    if name in build:
        return [], [name]
    if not definitions:
        return [], []  # not the repository's: a system header's macro (FT_FREETYPE_H)
    found, unfollowed = [], []
    for body, takes_arguments in definitions:
        if takes_arguments or depth >= MACRO_DEPTH or operand[use.end():].strip():
            unfollowed.append(name)
            continue
        more, lost = expand(body, tree, build, depth + 1)
        found += more
        unfollowed += lost or ([] if more else [name])
    return found, unfollowed


def read_file(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return logical_lines(f.read())


def check(root):
    modules = read_layers(root)
    by_name = {m.name: m for m in modules}
    faults = read_neighbours(root, modules)
    reaches = {m.name: reach(m, by_name) for m in modules if m.neighbours is not None}
    build, folders, forced = read_build(root)
    files = {path: read_file(root, path) for path in sources(root)}
    # A build file's forced includes count as its folder's module's includes.
    files.update(forced)
    # Macros may come from any of the repository's sources (testing/, tools/ ...).
    readable = {path: read_file(root, path) for path in walk(root, "", SOURCE_ENDINGS) if path not in files}
    while True:
        faults_now, count, reached = check_files(root, modules, reaches, files, readable, build, folders)
        # A file included whatever its ending is checked as its folder's code;
        # what it defines may change what the others include: read again.
        new = sorted(path for path in reached if path not in files and path not in readable)
        if not new:
            break
        for path in new:
            (files if module_of(path, modules) else readable)[path] = read_file(root, path)
    return faults + faults_now, count, len(modules)


def check_files(root, modules, reaches, files, readable, build, folders):
    faults, count, reached = [], 0, set()
    tree_defines = {}
    for lines in list(files.values()) + list(readable.values()):
        for name, definitions in read_defines(lines).items():
            tree_defines.setdefault(name, []).extend(definitions)
    for path, lines in files.items():
        source = module_of(path, modules)
        if source is None:
            continue
        for number, line in lines:
            match = DIRECTIVE.match(line)
            if not match:
                continue
            count += 1
            operand = match.group(1).strip()
            named, unfollowed = expand(operand, tree_defines, build)
            for name in sorted(set(unfollowed)):
                faults.append(f"{path}:{number}: includes through {name}, which the layer check cannot follow "
                              f"to a file name: name the file")
            use = None if LITERAL.match(operand) else MACRO_USE.match(operand)
            through = f" (through {use.group(1)})" if use else ""
            for quote, name in named:
                included = resolve(root, path, name, quote == '"', folders)
                if included:
                    reached.add(included)
                target = module_of(included, modules) if included else None
                if target is None or target is source:
                    continue
                if target.layer >= source.layer:
                    faults.append(f"{path}:{number}: includes \"{name}\"{through}: layer {source.layer_name} "
                                  f"({source.name}) may not include layer {target.layer_name} ({target.name})")
                elif "/tests/" not in path and source.name in reaches and target.name not in reaches[source.name]:
                    faults.append(f"{path}:{number}: includes \"{name}\"{through} of module {target.name}, which "
                                  f"qorta_module({source.name}) does not reach through its neighbours")
    return faults, count, reached


def archive_symbols(path):
    """The external symbols an archive defines and the ones it leaves undefined,
    as the linker sees them (mangled: demangling every symbol of every archive
    is most of the check's time, and only a fault needs a readable name)."""
    listing = subprocess.run(["nm", "-g", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] not in ("w", "v", "U"):
            defined.add(fields[2])
        elif fields and fields[-2:-1] and fields[-2] in ("U", "w", "v"):
            undefined.add(fields[-1])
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
