#!/usr/bin/env python3
"""Refuses a class defined twice under one name in different source files.

Two .cpp files that each define a class, struct or union of the same
qualified name outside an anonymous namespace break the one-definition rule
when one program links both: the linker keeps one copy of each inline member
function (constructors, destructors, members written in the class) and the
other file silently runs it on its own layout. A merged (unity) build hides
this, since the two files then meet in one batch or in different batches
whose copies happen to agree; the plain build is where it shows.

Reads every source and header file (.cpp, .mm, .cc, .h, .hpp, .inl) under
runtime/, platform/, Classes/, managed/host/, tools/, testing/, fuzz/ and
bench/, with comments, strings and preprocessor lines removed, follows the
braces of namespaces, language-linkage blocks, classes and functions, and
lists every class name defined at namespace scope (named namespaces only) in
more than one file. A header's class counts once, in the header, however many
files include it. A class head may carry alignment, attributes or an export
macro before its name; explicit and partial specialisations count by their
arguments ("Hash<Key>"). Definitions inside an anonymous namespace, a
function or another class are each file's own.

    scripts/check_odr.py [--root DIR]
"""
import argparse
import os
import re
import sys
from collections import defaultdict

FOLDERS = ["runtime", "platform", "Classes", "managed/host", "tools", "testing", "fuzz", "bench"]
ENDINGS = (".cpp", ".cc", ".mm", ".h", ".hpp", ".inl")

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


WORD = re.compile(r'[A-Za-z_]\w*$')
# Words between the class key and the name that are no name: attributes,
# alignment and export macros ("struct alignas(16) Row", "class [[nodiscard]]
# Result", "class QORTA_EXPORT Device").
SPECIFIERS = ("alignas", "__attribute__", "__declspec", "alignof")


def skip_group(tokens, j, opening, closing):
    """The index after the balanced group that opens at tokens[j]."""
    depth = 0
    n = len(tokens)
    while j < n:
        if tokens[j] == opening:
            depth += 1
        elif tokens[j] == closing:
            depth -= 1
            if depth == 0:
                return j + 1
        j += 1
    return n


def class_head(tokens, i):
    """For the class key at i: (name, index of its "{") when it opens a
    definition, else None. The name is qualified as written (an out-of-class
    nested class "Outer::Row") and carries the arguments of an explicit or
    partial specialisation ("Hash<Key>")."""
    n = len(tokens)
    j = i + 1
    while j < n:
        if tokens[j] in SPECIFIERS:
            j = skip_group(tokens, j + 1, "(", ")") if j + 1 < n and tokens[j + 1] == "(" else j + 1
        elif tokens[j] == "[" and j + 1 < n and tokens[j + 1] == "[":
            j = skip_group(tokens, j, "[", "]")
        elif (WORD.match(tokens[j]) and j + 1 < n and tokens[j] != "final" and
              (WORD.match(tokens[j + 1]) and tokens[j + 1] != "final" or tokens[j + 1] in SPECIFIERS or
               tokens[j + 1] == "[")):
            j += 1  # a macro before the name
        else:
            break
    if j >= n or not WORD.match(tokens[j]) or tokens[j] == "final":
        return None
    parts = [tokens[j]]
    k = j + 1
    while k + 1 < n and tokens[k] == "::" and WORD.match(tokens[k + 1]):
        parts += ["::", tokens[k + 1]]
        k += 2
    if k < n and tokens[k] == "<":
        end = skip_group(tokens, k, "<", ">")
        arguments = tokens[k:end]
        text = ""
        for token in arguments:
            if text and WORD.match(token) and WORD.match(text[-1] + "x"):
                text += " "
            text += token
        parts.append(text)
        k = end
    if k < n and tokens[k] == "final":
        k += 1
    if k >= n or tokens[k] not in ("{", ":"):
        return None
    depth = 0
    while k < n and not (tokens[k] == "{" and depth == 0) and tokens[k] != ";":
        if tokens[k] == "(":
            depth += 1
        elif tokens[k] == ")":
            depth -= 1
        k += 1
    if k < n and tokens[k] == "{":
        return "".join(parts), k
    return None


def definitions(text):
    """Yields the qualified names of classes defined at named-namespace scope."""
    tokens = TOKEN.findall(strip(text))
    # each: ("ns", name) | ("anon",) | ("link",) | ("class", name) | ("other",);
    # a language-linkage block (extern "C++" { ... }) adds nothing to names.
    scopes = []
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
        if t == "extern" and tokens[i + 1:i + 4] == ['"', '"', "{"]:
            pending = ("link",)
            i += 3
            continue
        if t in ("class", "struct", "union") and (i == 0 or tokens[i - 1] not in ("enum", "<", ",", "typename")):
            # Not a forward declaration, an elaborated type or a template parameter.
            head = class_head(tokens, i)
            if head is not None:
                name, k = head
                if all(s[0] in ("ns", "link") for s in scopes):
                    yield "::".join([s[1] for s in scopes if s[0] == "ns"] + [name])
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
