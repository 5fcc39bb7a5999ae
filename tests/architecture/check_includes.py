#!/usr/bin/env python3
"""Holds the code to the room table of docs/architecture.md.

Every "room/header.h" include must name the including file's own room or one its row allows; a
bare "header.h" must be beside the file; only rooms whose row says Qt include Qt's headers; and
each room's CMake USES must be allowed by its row. Prints every breach and exits 1 if there is one.

    check_includes.py SOURCE_DIR
"""
import os
import re
import sys

ROW = re.compile(r'^\|\s*`([a-z_/]+)/`\s*\|.*\|\s*([^|]*)\|\s*$')
ROOM = re.compile(r'`([a-z_/]+)/`')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r'^Q[A-Za-z]+(/|$)|^Qt[A-Za-z]*/')
USES = re.compile(r'velmor_room\(\s*([a-z_]+)\b(.*?)\)', re.S)


def read_table(source):
    rooms = {}
    with open(os.path.join(source, 'docs', 'architecture.md'), encoding='utf-8') as doc:
        for line in doc:
            m = ROW.match(line)
            if not m:
                continue
            uses = m.group(2)
            rooms[m.group(1)] = {
                'uses': set(ROOM.findall(uses)),
                'any': 'any room' in uses,
                'support': 'tests/support/' in uses,
                'qt': re.search(r'\bQt\b', uses) is not None,
            }
    return rooms


def room_of(path, rooms):
    """The longest room that holds path (a path relative to the source root)."""
    best = None
    for room in rooms:
        if path.startswith(room + '/') and (best is None or len(room) > len(best)):
            best = room
    return best


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
    rooms = read_table(source)
    if len(rooms) < 5:
        print('docs/architecture.md: the room table was not found')
        return 1
    breaches = []
    for room in sorted(rooms):
        top = os.path.join(source, room)
        for folder, dirs, files in os.walk(top):
            dirs[:] = [d for d in dirs if not d.startswith('.') and d != 'build']
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), source)
                if room_of(path, rooms) != room:
                    continue  # a nested room's file: checked under its own row
                rule = rooms[room]
                with open(os.path.join(source, path), encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    kind, header = m.groups()
                    line = text.count('\n', 0, m.start()) + 1
                    where = f'{path}:{line}: '
                    if kind == '<':
                        if QT_HEADER.match(header) and not rule['qt']:
                            breaches.append(where + f'<{header}>: {room}/ does not use Qt')
                        continue
                    if '/' not in header:
                        if not os.path.exists(os.path.join(folder, header)) and not header.endswith('_version.h'):
                            breaches.append(where + f'"{header}" is not beside it; name its room')
                        continue
                    target = room_of(header, rooms)
                    if target is None:
                        if header.startswith('support/') and (room.startswith('tests') or rule['support']):
                            continue
                        breaches.append(where + f'"{header}" is in no room')
                    elif target != room and not rule['any'] and target not in rule['uses']:
                        breaches.append(where + f'"{header}": {room}/ may not use {target}/')
        cmake = os.path.join(top, 'CMakeLists.txt')
        if os.path.exists(cmake):
            with open(cmake, encoding='utf-8') as f:
                for m in USES.finditer(f.read()):
                    used = re.search(r'\bUSES\b(.*?)(\bLIBS\b|$)', m.group(2), re.S)
                    for name in (used.group(1).split() if used else []):
                        target = name.replace('_', '/')
                        if target not in rooms:
                            breaches.append(f'{room}/CMakeLists.txt: USES {name}: no such room')
                        elif target not in rule['uses'] and not rule['any']:
                            breaches.append(f'{room}/CMakeLists.txt: USES {name}: {room}/ may not use {target}/')
    for breach in breaches:
        print(breach)
    print(f'{len(rooms)} rooms checked, {len(breaches)} breaches')
    return 1 if breaches else 0


if __name__ == '__main__':
    sys.exit(main())
