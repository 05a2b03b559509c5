#!/usr/bin/env python3
"""Writes seed inputs of the fuzz targets whose input is not a plain race file: each folder here is named
after its target (fuzz_<name>). The passing-list, ".tmn" and chart targets also take the race files of
tests/data as they are; CMake copies those.

Run from anywhere; it rewrites the files it makes and leaves others alone.
"""
import os
import random
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', '..', 'tests', 'data')
RACES = os.path.join(DATA, 'races')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def line_count(data):
    """Lines as the readers count them: CR LF, LF and CR end a line; no line after a final break."""
    parts = re.split(rb'\r\n|\r|\n', data)
    return len(parts) - (1 if parts[-1] == b'' else 0)


def short_string(text, capacity):
    raw = text.encode('cp1252')[:capacity]
    return bytes([len(raw)]) + raw + bytes(capacity - len(raw))


def settings_image(marker=0, screen_font='DejaVu Sans', screen_size=10, result_flags=3, min_lap=50, extra_laps=1,
                   print_font='', print_size=0, orientation=0, result_color=0, shade=0, margins=(0, 0, 0, 0),
                   own_text='', print_flags=0, screen_length=None):
    name = short_string(screen_font, 31)
    if screen_length is not None:
        name = bytes([screen_length]) + name[1:]
    image = (struct.pack('<i', marker) + name + struct.pack('<iIB3x', screen_size, 0, 0) +
             struct.pack('<iii', result_flags, min_lap, extra_laps) + short_string(print_font, 31) +
             struct.pack('<iIB3x', print_size, 0x80000008, 0) + struct.pack('<iIi', orientation, result_color, shade) +
             struct.pack('<iiii', *margins) + short_string(own_text, 80) + bytes(3) + struct.pack('<i', print_flags))
    assert len(image) == 220, len(image)
    return image


SETTINGS = {
    'startup': settings_image(),
    'first-print': settings_image(marker=2, print_font='Arial', print_size=10, orientation=2, result_color=0xFF,
                                  shade=10, margins=(15, 15, 15, 15), print_flags=1 | 2 | 4),
    'all-result-options': settings_image(marker=1, result_flags=1 | 2 | 4 | 8 | 16, min_lap=75, extra_laps=-2,
                                         own_text='Eerste manche', print_flags=255),
    'hostile': settings_image(marker=-1, screen_size=-2147483648, result_flags=-1, min_lap=2147483647,
                              extra_laps=-2147483648, print_size=2147483647, orientation=7, shade=-5,
                              margins=(-2147483648, 2147483647, -1, 100000), print_flags=-1, screen_length=255),
}


def settings_seeds():
    for name, image in SETTINGS.items():
        write('settings', name, image)
    # Files cut short: the fields they do not reach keep their start-up values.
    write('settings', 'cut-in-screen-font', SETTINGS['first-print'][:20])
    write('settings', 'cut-after-result-options', SETTINGS['all-result-options'][:60])
    write('settings', 'longer-than-a-record', SETTINGS['first-print'] + b'\x01\x02\x03')


def race_cases():
    for case in sorted(os.listdir(RACES)):
        folder = os.path.join(RACES, case)
        if os.path.isdir(folder):
            files = {ext: read(os.path.join(folder, 'race' + ext))
                     for ext in ('.txt', '.tmn', '.tim') if os.path.exists(os.path.join(folder, 'race' + ext))}
            yield case, files


def tim_seeds():
    for case, files in race_cases():
        if '.tim' not in files:
            continue
        entries = line_count(files.get('.tmn', b''))
        for label, count in (('', entries), ('-more', entries + 3), ('-none', 0), ('-negative', -1)):
            write('tim', case + label, struct.pack('<h', count) + files['.tim'])


def race_seeds():
    for case, files in race_cases():
        present = sum(1 << bit for bit, ext in enumerate(('.txt', '.tmn', '.tim')) if ext in files)
        txt, tmn, tim = (files.get(ext, b'') for ext in ('.txt', '.tmn', '.tim'))
        write('race', case, struct.pack('<BHH', present, len(txt), len(tmn)) + txt + tmn + tim)


# A race with riders written in two letter cases, a flag line, empty lines and a late rider.
MIXED = b'12\r\n7a\r\n3\r\n12\r\n7A\r\n\r\n3\r\n12\r\nvlag\r\n7a\r\n12\r\n3\r\n99\r\n'


def chart_seeds():
    write('passing', 'mixed-case-and-flag', MIXED)
    races = {'mixed': MIXED, 'plain': read(os.path.join(RACES, 'plain', 'race.txt')),
             'heat1': read(os.path.join(DATA, 'export', 'heat1.txt'))}
    # After the NUL: the settings image first; the steering numbers are taken from the end, the last byte
    # being how many settings bytes there are.
    for race_name, race in races.items():
        for settings_name in ('startup', 'all-result-options', 'hostile'):
            steering = SETTINGS[settings_name] + bytes(range(1, 40)) + bytes([8, 220])
            write('chart', race_name + '-' + settings_name, race + b'\0' + steering)


def print_seeds():
    rng = random.Random(20010614)
    for size in (16, 64, 256, 1024, 3000):
        write('print', 'random-%d' % size, bytes(rng.randrange(256) for _ in range(size)))


if __name__ == '__main__':
    settings_seeds()
    tim_seeds()
    race_seeds()
    chart_seeds()
    print_seeds()
