#!/usr/bin/env python3
"""Fails when a source names a namespace or class of the project's headers
(`Name::...`) without including a header that declares it, directly or
through the headers it includes.

The checks build every target in combined units (KV_UNITY), where a source
sees the headers of the sources before it in its unit; the set-up's own build
compiles each source alone, and such a source breaks it. This finds the
common case, a qualified name, in a second instead of a separate build.

    tools/check-includes.py [source root]
"""
import argparse
import os
import re
import sys

# The folders whose sources the set-up's build compiles one by one.
FOLDERS = ['platform', 'resources', 'appbase', 'packdata', 'devicelink', 'deviceconfig', 'shell',
           'classic', 'legacy', 'apps', 'tools', 'bench', 'tests']

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
NAMESPACE = re.compile(r'\bnamespace\s+([A-Za-z_][\w:]*)\s*\{')
# A class, struct or enum defined (not only declared) at any depth.
TYPE = re.compile(r'\b(?:class|struct|enum\s+class|enum\s+struct|enum)\s+(?:\[\[[^\]]*\]\]\s*)?'
                  r'([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^;{()]*)?\{')
# A type alias: `using Name = ...;` or `typedef ... Name;`.
ALIAS = re.compile(r'\busing\s+([A-Za-z_]\w*)\s*=|\btypedef\b[^;{}]*?\b([A-Za-z_]\w*)\s*;')
# The first part of a qualified name: not itself after "::".
QUALIFIER = re.compile(r'(?<![\w:])([A-Za-z_]\w*)\s*::\s*(~?[A-Za-z_]\w*)?')
COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                             re.S)


def code_of(text):
    """The text without comments, strings and character literals (lines kept)."""
    return COMMENT_OR_TEXT.sub(lambda m: '\n' * m.group(0).count('\n'), text)


def declared_names(code):
    names = set()
    for m in NAMESPACE.finditer(code):
        names.update(m.group(1).split('::'))
    names.update(TYPE.findall(code))
    for alias in ALIAS.findall(code):
        names.update(n for n in alias if n)
    return names


def main():
    parser = argparse.ArgumentParser(
        prog='check-includes.py',
        description='Fails when a source names a namespace or class of a header it does not include.')
    parser.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(__file__), '..'),
                        help='the source root (default: the tree this script is in)')
    root = os.path.abspath(parser.parse_args().root)
    if not os.path.isdir(os.path.join(root, 'platform')):
        parser.error(f'{root} is no source root (it has no platform folder)')

    files = {}
    for folder in FOLDERS:
        for here, dirs, names in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if not d.startswith('build')]
            for name in names:
                if name.endswith(('.h', '.cpp')):
                    rel = os.path.relpath(os.path.join(here, name), root)
                    with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
                        files[rel] = f.read()

    # Header names are unique across the project: an include names a header
    # by its bare name.
    headers = {os.path.basename(rel): rel for rel in files if rel.endswith('.h')}
    code = {rel: code_of(text) for rel, text in files.items()}
    includes = {rel: [headers[os.path.basename(i)] for i in INCLUDE.findall(text)
                      if os.path.basename(i) in headers]
                for rel, text in files.items()}
    declares = {rel: declared_names(code[rel]) for rel in files}
    declared_by = {}
    for rel in headers.values():
        for name in declares[rel]:
            declared_by.setdefault(name, set()).add(rel)
    namespaces = {n for rel in headers.values() for m in NAMESPACE.finditer(code[rel]) for n in m.group(1).split('::')}

    def reach(rel):
        seen, todo = set(), [rel]
        while todo:
            for h in includes[todo.pop()]:
                if h not in seen:
                    seen.add(h)
                    todo.append(h)
        return seen

    faults = 0
    for rel in sorted(r for r in files if r.endswith('.cpp')):
        seen = reach(rel)
        told = set()
        for m in QUALIFIER.finditer(code[rel]):
            name, member = m.group(1), m.group(2)
            if name in declares[rel] or name not in declared_by:
                continue
            # A namespace that several headers open counts only from a
            # header that also names the member; a class from its header.
            found = [h for h in declared_by[name] if h in seen]
            if name in namespaces and member:
                found = [h for h in found if re.search(rf'\b{re.escape(member)}\b', code[h])]
            else:
                member = None
            if found:
                continue
            qualified = f'{name}::{member}' if member else f'{name}::'
            if qualified in told:
                continue
            told.add(qualified)
            line = code[rel].count('\n', 0, m.start()) + 1
            owners = [h for h in declared_by[name]
                      if not member or re.search(rf'\b{re.escape(member)}\b', code[h])] or declared_by[name]
            where = ', '.join(sorted(os.path.basename(h) for h in owners))
            print(f'{rel}:{line}: names {qualified} but includes none of the headers that declare it ({where})')
            faults += 1
    if faults:
        print(f'{faults} source(s) lean on the headers of another source in a combined unit', file=sys.stderr)
        return 1
    print('includes: every source includes what it names')
    return 0


if __name__ == '__main__':
    sys.exit(main())
