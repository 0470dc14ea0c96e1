#!/usr/bin/env python3
"""Fails when a source names a namespace or class of the project's headers
(`Name::...`) without including a header that declares it, directly or
through the headers it includes; or when a source or header uses a Qt class
without a header that defines it (a forward declaration, such as the one of
QWindow that <QWidget> brings, is not enough to call its members): a Qt class
it names, or the class of a pointer a Qt function returns that it follows
(`widget.windowHandle()->...`).

The checks build every target in combined units (KV_UNITY) with precompiled
headers (KV_PCH), where a source sees the headers of the sources before it in
its unit and every header of the precompiled set; a plain build compiles each
source alone, and such a source breaks it. This finds the common cases in
seconds instead of a separate build.

    tools/check-includes.py [--qt-headers DIR] [source root]
"""
import argparse
import os
import re
import shutil
import subprocess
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


# ---- Qt classes --------------------------------------------------------------------------

# An include of any form; <QtGui/qwindow.h>, <QWindow>, "qwindow.h".
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
# A Qt class or struct defined (with a body), templates and exported ones included.
QT_DEFINITION = re.compile(r'\b(?:class|struct)\s+(?:Q_\w+\s+)*(Q[A-Z]\w*)\s*(?:final\s*)?(?::[^;{()]*)?\{')
# A member or free function that returns a pointer to a Qt class: `QWindow *windowHandle() const;`.
QT_POINTER_FUNCTION = re.compile(r'\b(Q[A-Z]\w*)\s*\*\s*([a-z]\w*)\s*\(')
QT_NAME = re.compile(r'\b(Q[A-Z]\w*)\b')
FORWARD_DECLARATION = re.compile(r'\b(?:class|struct)\s+(Q[A-Z]\w*)\s*;')
CALL = re.compile(r'\b([a-z]\w*)\s*\(')


def qt_header_root(given):
    """The folder that holds QtCore, QtGui ... ; None when Qt's headers are not installed."""
    candidates = [given] if given else []
    tool = shutil.which('qtpaths6') or shutil.which('qmake6')
    if not given and tool:
        try:
            out = subprocess.run([tool, '-query', 'QT_INSTALL_HEADERS'], capture_output=True, text=True,
                                 timeout=20).stdout.strip()
            candidates.append(out)
        except (OSError, subprocess.SubprocessError):
            pass
    if not given:
        candidates += ['/usr/include/x86_64-linux-gnu/qt6', '/usr/include/aarch64-linux-gnu/qt6', '/usr/include/qt6']
    for c in candidates:
        if c and os.path.isdir(os.path.join(c, 'QtCore')):
            return c
    return None


class QtHeaders:
    """What Qt's own headers define and include, read as far as a source reaches them."""

    def __init__(self, root):
        self.root = root
        self.modules = sorted(d for d in os.listdir(root) if d.startswith('Qt') and
                              os.path.isdir(os.path.join(root, d)))
        self._text, self._includes, self._reach = {}, {}, {}
        # The class headers (<QWindow>, which includes "qwindow.h").
        self.class_header = {}
        for m in self.modules:
            folder = os.path.join(root, m)
            for name in os.listdir(folder):
                if re.fullmatch(r'Q[A-Z]\w*', name):
                    self.class_header[name] = os.path.join(folder, name)
        # Where each class is defined, and the functions that return a pointer to one.
        self.defined_in, self.pointer_functions, self.declared_in = {}, {}, {}
        for m in self.modules:
            folder = os.path.join(root, m)
            for name in os.listdir(folder):
                if not name.endswith('.h'):
                    continue
                path = os.path.join(folder, name)
                # Without preprocessor lines, which may stand inside a class head.
                code = re.sub(r'^[ \t]*#[^\n]*', '', code_of(self.text(path)), flags=re.M)
                for cls in QT_DEFINITION.findall(code):
                    self.defined_in.setdefault(cls, set()).add(path)
                for cls in FORWARD_DECLARATION.findall(code):
                    self.declared_in.setdefault(cls, set()).add(path)
                for cls, function in QT_POINTER_FUNCTION.findall(code):
                    if cls in self.class_header:
                        self.pointer_functions.setdefault(function, set()).add(cls)

    def text(self, path):
        if path not in self._text:
            with open(path, encoding='utf-8', errors='replace') as f:
                self._text[path] = f.read()
        return self._text[path]

    def resolve(self, name, here=None):
        """The file an include of `name` finds among Qt's headers, or None."""
        places = ([here] if here else []) + [self.root] + [os.path.join(self.root, m) for m in self.modules]
        for p in places:
            path = os.path.join(p, name)
            if os.path.isfile(path):
                return os.path.normpath(path)
        return None

    def includes(self, path):
        if path not in self._includes:
            here = os.path.dirname(path)
            self._includes[path] = [t for t in (self.resolve(n, here) for n in ANY_INCLUDE.findall(self.text(path)))
                                    if t]
        return self._includes[path]

    def reach(self, path):
        """Every Qt header that including `path` brings (conditional includes counted in)."""
        if path not in self._reach:
            seen, todo = {path}, [path]
            while todo:
                for h in self.includes(todo.pop()):
                    if h not in seen:
                        seen.add(h)
                        todo.append(h)
            self._reach[path] = frozenset(seen)
        return self._reach[path]

    def complete_in(self, cls, headers):
        """Whether a reached Qt header defines the class, or is its class header or the header that one
        includes (which also defines what is no class, such as QStringLiteral)."""
        owners = set(self.defined_in.get(cls, ()))
        if cls in self.class_header:
            owners.add(self.class_header[cls])
            owners.update(self.includes(self.class_header[cls]))
        return bool(owners & headers)

    def declared_in_any(self, cls, headers):
        return bool(self.declared_in.get(cls, set()) & headers)


def calls_followed_by_arrow(code):
    """(function name, offset) of every call whose result is followed with `->`."""
    for m in CALL.finditer(code):
        depth, i = 1, m.end()
        while i < len(code) and depth:
            ch = code[i]
            if ch == '(':
                depth += 1
            elif ch == ')':
                depth -= 1
            i += 1
        while i < len(code) and code[i] in ' \t\n':
            i += 1
        if depth == 0 and code.startswith('->', i):
            yield m.group(1), m.start()


def needs_definition(cls, code):
    """The offset of the first use of the class that needs its definition, or None: a member or
    enumerator (`QFoo::`), a construction or cast, a base class, an object of it, and a pointer or
    reference of it whose members are used."""
    c = re.escape(cls)
    forms = [rf'\b{c}\s*::', rf'\bnew\s+{c}\b', rf'\b{c}\s*[({{]', rf'\b(?:public|protected|private)\s+{c}\b',
             rf'\bsizeof\s*\(\s*{c}\s*\)', rf'\b{c}\s+[A-Za-z_]\w*\s*(?:[;={{\[]|\)\s*(?:const\s*)?[{{:])']
    for name in set(re.findall(rf'\b{c}\s*(?:const\s*)?[*&]+\s*(?:const\s*)?([A-Za-z_]\w*)', code)) - {'operator'}:
        forms.append(rf'\b{re.escape(name)}\s*(?:->|\.\s*[A-Za-z_])')
    found = [m.start() for f in forms for m in [re.search(f, code)] if m]
    return min(found) if found else None


def qt_faults(files, code, includes, declared_by, qt):
    """Where a source or header uses a Qt class that nothing it includes defines."""
    # A project function of the same name as a Qt one may return anything.
    declaration = re.compile(r'(?:\b[A-Za-z_]\w*|[*&>])\s*\b([a-z]\w*)\s*\([^;{}()]*\)\s*(?:const\s*)?'
                             r'(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?[;{]')
    keywords = {'return', 'else', 'do', 'case', 'throw', 'co_return', 'delete', 'new', 'goto'}
    project_functions = set()
    for rel, c in code.items():
        if rel.endswith('.h'):
            project_functions.update(m.group(1) for m in declaration.finditer(c)
                                     if not set(re.findall(r'\w+', c[m.start():m.start(1)])) & keywords)
    project_headers = {os.path.basename(rel) for rel in files if rel.endswith('.h')}
    qt_of = {}
    for rel, text in files.items():
        found = set()
        for name in ANY_INCLUDE.findall(text):
            if os.path.basename(name) in project_headers:
                continue
            target = qt.resolve(name)
            if target:
                found.add(target)
        qt_of[rel] = found

    def project_reach(rel):
        seen, todo = {rel}, [rel]
        while todo:
            for h in includes[todo.pop()]:
                if h not in seen:
                    seen.add(h)
                    todo.append(h)
        return seen

    faults = []
    for rel in sorted(files):
        c = code[rel]
        reached, forward = set(), set()
        for r in project_reach(rel):
            for h in qt_of[r]:
                reached |= qt.reach(h)
            forward.update(FORWARD_DECLARATION.findall(code[r]))
        told = set()
        for m in QT_NAME.finditer(c):
            cls = m.group(1)
            if cls in told or cls in declared_by or cls not in qt.class_header or qt.complete_in(cls, reached):
                continue
            # Declared only: fine while nothing needs more than its name.
            at = m.start()
            if cls in forward or qt.declared_in_any(cls, reached) or re.search(rf'\b(?:class|struct)\s+{cls}\b', c):
                at = needs_definition(cls, c)
                if at is None:
                    continue
            told.add(cls)
            line = c.count('\n', 0, at) + 1
            faults.append(f'{rel}:{line}: uses {cls} but includes no header that defines it (<{cls}>)')
        for function, at in calls_followed_by_arrow(c):
            classes = qt.pointer_functions.get(function)
            if not classes or function in project_functions:
                continue
            if any(qt.complete_in(cls, reached) for cls in classes):
                continue
            key = f'{function}()'
            if key in told:
                continue
            told.add(key)
            line = c.count('\n', 0, at) + 1
            wanted = ' or '.join(f'<{cls}>' for cls in sorted(classes))
            faults.append(f'{rel}:{line}: follows the pointer that {function}() returns but includes no header '
                          f'that defines its class ({wanted})')
    return faults


def main():
    parser = argparse.ArgumentParser(
        prog='check-includes.py',
        description='Fails when a source names a namespace or class of a header it does not include.')
    parser.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(__file__), '..'),
                        help='the source root (default: the tree this script is in)')
    parser.add_argument('--qt-headers', metavar='DIR',
                        help="Qt's header folder, the one with QtCore (default: as qtpaths6 tells)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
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

    qt_root = qt_header_root(args.qt_headers)
    if qt_root:
        for fault in qt_faults(files, code, includes, declared_by, QtHeaders(qt_root)):
            print(fault)
            faults += 1
    elif args.qt_headers:
        parser.error(f'{args.qt_headers} holds no Qt headers (no QtCore folder)')
    else:
        print("includes: Qt's headers were not found; Qt classes not checked", file=sys.stderr)
    if faults:
        print(f'{faults} place(s) lean on the headers of another source in a combined unit', file=sys.stderr)
        return 1
    print('includes: every source includes what it names')
    return 0


if __name__ == '__main__':
    sys.exit(main())
