#!/usr/bin/env python3
"""Refuses a class defined twice under one name in different source files.

Two .cpp files that each define a class, struct or union of the same
qualified name outside an anonymous namespace break the one-definition rule
when one program links both: the linker keeps one copy of each inline member
function (constructors, destructors, members written in the class) and the
other file silently runs it on its own layout. A merged (unity) build hides
this, since the two files then meet in one batch or in different batches
whose copies happen to agree; the plain build is where it shows.

Reads every .cpp (and .mm, .cc) file under runtime/, platform/, Classes/,
managed/host/, tools/, testing/, fuzz/ and bench/, with comments, strings and
preprocessor lines removed, follows the braces of namespaces, classes and
functions, and lists every class name defined at namespace scope (named
namespaces only) in more than one file. Definitions inside an anonymous
namespace, a function or another class are each file's own.

    scripts/check_odr.py [--root DIR]
"""
import argparse
import os
import re
import sys
from collections import defaultdict

FOLDERS = ["runtime", "platform", "Classes", "managed/host", "tools", "testing", "fuzz", "bench"]
ENDINGS = (".cpp", ".cc", ".mm")

TOKEN = re.compile(r'[A-Za-z_]\w*|::|[{}();<>:=,]|\S')


def strip(text):
    """Removes comments, string and character literals and preprocessor lines."""
    text = text.replace("\\\n", "")
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start:
            j = i
            while j < n and text[j] in " \t":
                j += 1
            if j < n and text[j] == "#":
                k = text.find("\n", j)
                i = n if k < 0 else k
                continue
            line_start = False
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            k = text.find("\n", i)
            i = n if k < 0 else k
        elif text.startswith("/*", i):
            k = text.find("*/", i + 2)
            i = n if k < 0 else k + 2
            out.append(" ")
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
        else:
            out.append(c)
            i += 1
    return "".join(out)


def definitions(text):
    """Yields the qualified names of classes defined at named-namespace scope."""
    tokens = TOKEN.findall(strip(text))
    scopes = []  # each: ("ns", name) | ("anon",) | ("class", name) | ("other",)
    pending = None  # what the next "{" opens
    i, n = 0, len(tokens)
    while i < n:
        t = tokens[i]
        if t == "namespace":
            j = i + 1
            names = []
            while j < n and tokens[j] not in ("{", ";", "="):
                if tokens[j] not in ("::", "inline"):
                    names.append(tokens[j])
                j += 1
            if j < n and tokens[j] == "{":
                pending = ("ns", "::".join(names)) if names else ("anon",)
                i = j
                continue
            i = j
            continue
        if t in ("class", "struct", "union") and (i == 0 or tokens[i - 1] not in ("enum", "<", ",", "typename")):
            # class NAME [final] [: bases] {   -- not a forward declaration,
            # an elaborated type or a template parameter.
            j = i + 1
            while j < n and tokens[j] in ("alignas",):
                j += 1
            if j < n and re.match(r'[A-Za-z_]\w*$', tokens[j]) and tokens[j] not in ("final",):
                name = tokens[j]
                k = j + 1
                if k < n and tokens[k] == "final":
                    k += 1
                if k < n and tokens[k] in ("{", ":") and not (k + 1 < n and tokens[k] == ":" and tokens[k + 1] == ":"):
                    depth = 0
                    while k < n and not (tokens[k] == "{" and depth == 0) and tokens[k] != ";":
                        if tokens[k] == "(":
                            depth += 1
                        elif tokens[k] == ")":
                            depth -= 1
                        k += 1
                    if k < n and tokens[k] == "{":
                        if all(s[0] == "ns" for s in scopes):
                            yield "::".join([s[1] for s in scopes] + [name])
                        pending = ("class", name)
                        i = k
                        continue
        if t == "{":
            scopes.append(pending or ("other",))
            pending = None
        elif t == "}":
            if scopes:
                scopes.pop()
            pending = None
        elif t == ";":
            pending = None
        i += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    where = defaultdict(set)
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            for name in files:
                if not name.endswith(ENDINGS):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for qualified in definitions(text):
                    where[qualified].add(os.path.relpath(path, root))
    clashes = {name: files for name, files in where.items() if len(files) > 1}
    for name in sorted(clashes):
        print("check_odr: %s is defined in %s" % (name, ", ".join(sorted(clashes[name]))), file=sys.stderr)
    if clashes:
        print("check_odr: %d class names are defined in more than one file outside an anonymous namespace: "
              "give each file's its own namespace" % len(clashes), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
