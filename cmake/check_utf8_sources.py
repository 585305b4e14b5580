#!/usr/bin/env python3
"""Fails when a source file is not UTF-8: a text of the program written as a Windows-1252 byte
inside a UTF-8 literal is shown as a replacement character."""
import pathlib, sys

root = pathlib.Path(sys.argv[1])
bad = []
for top in ('src', 'apps', 'tests', 'tools', 'bench'):
    for path in sorted((root / top).rglob('*')):
        if path.suffix not in ('.cpp', '.h') or not path.is_file():
            continue
        for number, line in enumerate(path.read_bytes().split(b'\n'), 1):
            try:
                line.decode('utf-8')
            except UnicodeDecodeError:
                bad.append(f'{path.relative_to(root)}:{number}: kein UTF-8')
print('\n'.join(bad))
sys.exit(1 if bad else 0)
