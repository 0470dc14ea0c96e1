#!/usr/bin/env python3
"""Fails when a library includes a header of a library above it, or names one
as a dependency in its CMakeLists.txt.

The libraries, from the bottom: platform, resources, appbase, packdata,
devicelink, deviceconfig, shell, classic, and the programs in apps. The legacy
program's core and windows sit on packdata and devicelink (and the core below
the windows) and beside the rest. Tests, tools and benchmarks may use any
library and are not checked.

    tools/check-layers.py [source root]
"""
import argparse
import os
import re
import sys

# folder -> library, and what each library may use (directly or not).
LIBRARIES = {
    'platform': 'kv_platform',
    'resources': 'kv_resources',
    'appbase': 'kv_appbase',
    'packdata': 'kv_packdata',
    'devicelink': 'kv_devicelink',
    'deviceconfig': 'kv_deviceconfig',
    'shell': 'kv_shell',
    'classic': 'kv_classic',
    'legacy/core': 'kv_legacycore',
    'legacy/windows': 'kv_legacywindows',
    'apps': 'apps',
}
STACK = ['kv_platform', 'kv_resources', 'kv_appbase', 'kv_packdata', 'kv_devicelink',
         'kv_deviceconfig', 'kv_shell', 'kv_classic']
BELOW = {lib: set(STACK[:i]) for i, lib in enumerate(STACK)}
BELOW['kv_legacycore'] = set(STACK[:STACK.index('kv_devicelink') + 1])
BELOW['kv_legacywindows'] = BELOW['kv_legacycore'] | {'kv_legacycore'}
BELOW['apps'] = set(STACK) | {'kv_legacycore', 'kv_legacywindows', 'kv_programmain'}

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]', re.M)
DEPS = re.compile(r'kv_library\(\s*(\w+)\s+DEPS([^)]*)\)')


def library_of(path):
    best = None
    for folder in LIBRARIES:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return LIBRARIES[best] if best else None


def main():
    parser = argparse.ArgumentParser(
        prog='check-layers.py',
        description='Fails when a library includes a header of a library above it, '
                    'or names one as a dependency.')
    parser.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(__file__), '..'),
                        help='the source root (default: the tree this script is in)')
    root = os.path.abspath(parser.parse_args().root)
    if not os.path.isdir(os.path.join(root, 'platform')):
        parser.error(f'{root} is no source root (it has no platform folder)')
    sources = []
    owner = {}
    for folder in LIBRARIES:
        for here, dirs, files in os.walk(os.path.join(root, folder)):
            for name in files:
                rel = os.path.relpath(os.path.join(here, name), root)
                if name.endswith(('.h', '.cpp')):
                    sources.append(rel)
                    if name.endswith('.h'):
                        if name in owner and owner[name] != library_of(rel):
                            print(f'{rel}: header name also used in {owner[name]}')
                        owner[name] = library_of(rel)
                elif name == 'CMakeLists.txt':
                    sources.append(rel)

    faults = 0
    for rel in sorted(sources):
        lib = library_of(rel)
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            text = f.read()
        if rel.endswith('CMakeLists.txt'):
            for name, deps in DEPS.findall(text):
                for dep in deps.split():
                    if dep.startswith('kv_') and dep not in BELOW.get(name, set()):
                        print(f'{rel}: {name} depends on {dep}, which is not below it')
                        faults += 1
            continue
        for m in INCLUDE.finditer(text):
            target = owner.get(os.path.basename(m.group(1)))
            if target and target != lib and target not in BELOW[lib]:
                line = text.count('\n', 0, m.start()) + 1
                print(f'{rel}:{line}: {lib} includes {m.group(1)} of {target}, which is not below it')
                faults += 1
    if faults:
        print(f'{faults} include(s) or dependencies point up the layers', file=sys.stderr)
        return 1
    print('layers: every include and dependency points down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
