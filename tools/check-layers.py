#!/usr/bin/env python3
"""Checks the floors of src/: every source is listed by the CMakeLists.txt of its folder, and no
folder's library is both above and below another's (includes form no cycle between folders).
Prints the folder graph with --graph. Exit status 1 on a finding."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
root = os.path.normpath(root)
include_re = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The nearest folder above path that has a CMakeLists.txt (its library's folder)."""
    d = os.path.dirname(path)
    while d != root and not os.path.exists(os.path.join(d, 'CMakeLists.txt')):
        d = os.path.dirname(d)
    return os.path.relpath(d, root)


sources = []
for dirpath, _, names in os.walk(root):
    sources += [os.path.join(dirpath, n) for n in names if n.endswith(('.cpp', '.h', '.inc', '.qrc'))]

problems = []
listed = {}
for src in sources:
    folder = folder_of(src)
    if folder not in listed:
        with open(os.path.join(root, folder, 'CMakeLists.txt'), encoding='utf-8') as f:
            listed[folder] = set(re.findall(r'[\w./-]+', f.read()))
    rel = os.path.relpath(src, os.path.join(root, folder))
    if rel not in listed[folder]:
        problems.append(f'{os.path.relpath(src, root)}: not listed in {folder}/CMakeLists.txt')

edges = {}
for src in sources:
    if not src.endswith(('.cpp', '.h')):
        continue
    folder = folder_of(src)
    with open(src, encoding='utf-8') as f:
        text = f.read()
    for inc in include_re.findall(text):
        for base in (os.path.dirname(src), root):
            target = os.path.normpath(os.path.join(base, inc))
            if os.path.exists(target):
                other = folder_of(target)
                if other != folder:
                    edges.setdefault(folder, set()).add(other)
                break

# Folders that reach each other through includes share a cycle.
def reach(start):
    seen, todo = set(), [start]
    while todo:
        for nxt in edges.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen

folders = sorted(set(edges) | {o for s in edges.values() for o in s})
for a in folders:
    for b in sorted(edges.get(a, ())):
        if a in reach(b):
            problems.append(f'{a} and {b} include each other (directly or through other folders)')

if '--graph' in sys.argv:
    for a in folders:
        print(f'{a} -> {", ".join(sorted(edges.get(a, ()))) or "-"}')
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
