#!/usr/bin/env python3
"""Writes the race-file cases in this folder: each folder holds a race (race.txt and its companions,
some deliberately broken) and expected.txt, what reading it must give. A file "roundtrip" marks a race
whose files must come back byte for byte when the race read from them is written again.

The bytes are put together here by hand with struct, apart from the program, so the cases check it
rather than repeat it. Run from anywhere; it rewrites every case folder it knows.

expected.txt, one item a line:
  passing: <fault>           text: "<memo text>"
  names: <fault>             has-names: yes|no
  records: <fault>           race-start: <double>|-      circuit-length: <int>|-
  entry: "<text>" -          (no record)
  entry: "<text>" <PassTime> <Reserved> <LineIndex> <LapNo>
Faults: ok, open, read, too-large, cut-short. Texts escape \\ " \\n \\r \\t and anything outside
printable ASCII as \\u{XXXX}. Finite doubles as C's %.17g; others as bits:<16 hex digits>.
"""
import math
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def head(race_start, circuit):
    return struct.pack('<di', race_start, circuit)


def rec(pass_time, reserved, line, lap):
    return struct.pack('<diii', pass_time, reserved, line, lap)


def rec_bits(bits, reserved, line, lap):
    return struct.pack('<Qiii', bits, reserved, line, lap)


def escape(text):
    out = []
    for ch in text:
        o = ord(ch)
        if ch == '\\':
            out.append('\\\\')
        elif ch == '"':
            out.append('\\"')
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\r':
            out.append('\\r')
        elif ch == '\t':
            out.append('\\t')
        elif 0x20 <= o < 0x7F:
            out.append(ch)
        else:
            out.append('\\u{%04X}' % o)
    return '"' + ''.join(out) + '"'


def num(value):
    if isinstance(value, int) and not isinstance(value, bool):
        return str(value)
    if math.isfinite(value):
        return '%.17g' % value
    return 'bits:%016x' % struct.unpack('<Q', struct.pack('<d', value))[0]


def expected(passing='ok', text='', names='ok', has_names=False, records='ok', race_start=None,
             circuit=None, entries=()):
    lines = ['passing: ' + passing, 'text: ' + escape(text), 'names: ' + names,
             'has-names: ' + ('yes' if has_names else 'no'), 'records: ' + records,
             'race-start: ' + ('-' if race_start is None else race_start),
             'circuit-length: ' + ('-' if circuit is None else str(circuit))]
    for name, record in entries:
        if record is None:
            lines.append('entry: %s -' % escape(name))
        else:
            lines.append('entry: %s %s' % (escape(name), ' '.join(num(v) if not isinstance(v, str) else v
                                                                 for v in record)))
    return '\n'.join(lines) + '\n'


CASES = {}


def case(name, files, exp, roundtrip=False):
    CASES[name] = (files, exp, roundtrip)


# A passing list without companions.
case('plain', {'race.txt': b'12\r\n7\r\n12\r\n'},
     expected(text='12\n7\n12\n'), roundtrip=True)

# No line break after the last line: none is added.
case('no-final-break', {'race.txt': b'5\r\n6'},
     expected(text='5\n6'), roundtrip=True)

# Three timed passings, the last a flag record: 72 bytes of ".tim".
case('timed', {
    'race.txt': b'12\r\n7\r\nvlag\r\n',
    'race.tmn': b'12\r\n7\r\nvlag\r\n',
    'race.tim': head(45123.25, 1100) + rec(45123.2578125, 0, 0, 1) + rec(45123.26171875, 0, 1, 1)
    + rec(45123.265625, 0, 2, 0),
}, expected(text='12\n7\nvlag\n', has_names=True, race_start='45123.25', circuit=1100, entries=[
    ('12', (45123.2578125, 0, 0, 1)), ('7', (45123.26171875, 0, 1, 1)), ('vlag', (45123.265625, 0, 2, 0))]),
    roundtrip=True)

# An entry saved without record is 20 zero bytes, which read back as a record of zeros.
case('zero-record', {
    'race.txt': b'3\r\n3\r\n',
    'race.tmn': b'3\r\n3\r\n',
    'race.tim': head(45000.5, 800) + bytes(20) + rec(45000.75, 0, 1, 2),
}, expected(text='3\n3\n', has_names=True, race_start='45000.5', circuit=800, entries=[
    ('3', (0.0, 0, 0, 0)), ('3', (45000.75, 0, 1, 2))]), roundtrip=True)

# A ".tim" that ends right after its head still gives the first entry a record of zeros.
case('tim-head-only', {
    'race.txt': b'3\r\n4\r\n5\r\n',
    'race.tmn': b'3\r\n4\r\n5\r\n',
    'race.tim': head(45000.5, 950),
}, expected(text='3\n4\n5\n', has_names=True, race_start='45000.5', circuit=950, entries=[
    ('3', (0.0, 0, 0, 0)), ('4', None), ('5', None)]))

# Fewer records than entries: only the first entries get one.
case('tim-fewer-records', {
    'race.txt': b'3\r\n4\r\n5\r\n',
    'race.tmn': b'3\r\n4\r\n5\r\n',
    'race.tim': head(45000.5, 950) + rec(45000.5625, 0, 0, 1) + rec(45000.625, 0, 1, 1),
}, expected(text='3\n4\n5\n', has_names=True, race_start='45000.5', circuit=950, entries=[
    ('3', (45000.5625, 0, 0, 1)), ('4', (45000.625, 0, 1, 1)), ('5', None)]))

# A record cut off after 14 of its 20 bytes: the two low bytes of LineIndex 0x00010005 are there, the
# rest reads as zero.
case('tim-cut-in-record', {
    'race.txt': b'3\r\n4\r\n5\r\n',
    'race.tmn': b'3\r\n4\r\n5\r\n',
    'race.tim': head(45000.5, 950) + rec(45000.5625, 0, 0, 1) + rec(45000.625, 9, 0x00010005, 2)[:14],
}, expected(text='3\n4\n5\n', has_names=True, race_start='45000.5', circuit=950, entries=[
    ('3', (45000.5625, 0, 0, 1)), ('4', (45000.625, 9, 5, 0)), ('5', None)]))

# More records than entries: the rest is not read.
case('tim-more-records', {
    'race.txt': b'8\r\n9\r\n',
    'race.tmn': b'8\r\n9\r\n',
    'race.tim': head(44000.25, 1200) + rec(44000.375, 0, 0, 1) + rec(44000.5, 0, 1, 1)
    + rec(44000.625, 0, 2, 2) + rec(44000.75, 0, 3, 2),
}, expected(text='8\n9\n', has_names=True, race_start='44000.25', circuit=1200, entries=[
    ('8', (44000.375, 0, 0, 1)), ('9', (44000.5, 0, 1, 1))]))

# An empty ".tim" has no head: nothing is taken from it and it is reported.
case('tim-empty', {
    'race.txt': b'3\r\n',
    'race.tmn': b'3\r\n',
    'race.tim': b'',
}, expected(text='3\n', has_names=True, records='cut-short', entries=[('3', None)]))

# A head cut short by one byte: the same.
case('tim-11-bytes', {
    'race.txt': b'3\r\n',
    'race.tmn': b'3\r\n',
    'race.tim': head(45000.5, 950)[:11],
}, expected(text='3\n', has_names=True, records='cut-short', entries=[('3', None)]))

# 13 bytes: the head and one byte of the first record.
case('tim-13-bytes', {
    'race.txt': b'3\r\n4\r\n',
    'race.tmn': b'3\r\n4\r\n',
    'race.tim': head(45000.5, 950) + b'\x01',
}, expected(text='3\n4\n', has_names=True, race_start='45000.5', circuit=950, entries=[
    ('3', (5e-324, 0, 0, 0)), ('4', None)]))

# An empty ".tmn": the race has no times, and the ".tim" is not even read.
case('tmn-empty', {
    'race.txt': b'3\r\n',
    'race.tmn': b'',
    'race.tim': head(45000.5, 950) + rec(45000.5625, 0, 0, 1),
}, expected(text='3\n', has_names=True))

# A ".tmn" without ".tim": entries without records, race start and circuit length untouched.
case('tmn-without-tim', {
    'race.txt': b'3\r\n4\r\n',
    'race.tmn': b'3\r\n4\r\n',
}, expected(text='3\n4\n', has_names=True, entries=[('3', None), ('4', None)]))

# A ".tim" without ".tmn" is never read.
case('tim-without-tmn', {
    'race.txt': b'3\r\n',
    'race.tim': head(45000.5, 950) + rec(45000.5625, 0, 0, 1),
}, expected(text='3\n'))

# Every line-break style, in both text files.
case('line-breaks', {
    'race.txt': b'1\n2\r3\r\n\n4',
    'race.tmn': b'1\n2\r3\r\n',
}, expected(text='1\n2\n3\n\n4', has_names=True, entries=[('1', None), ('2', None), ('3', None)]))

# Windows-1252 beyond ASCII, the five undefined bytes included.
W1 = b'\x80\x81\x8d\x8f\x90\x9d\x9f'
W2 = b'\xe9\xff\xa0\x8a'
case('win1252', {
    'race.txt': W1 + b'\r\n' + W2 + b'\r\n',
    'race.tmn': W1 + b'\r\n' + W2 + b'\r\n',
    'race.tim': head(45000.5, 950) + rec(45000.5625, 0, 0, 1) + rec(45000.625, 0, 1, 1),
}, expected(text='\u20ac\u0081\u008d\u008f\u0090\u009d\u0178\n\u00e9\u00ff\u00a0\u0160\n', has_names=True,
            race_start='45000.5', circuit=950, entries=[
                ('\u20ac\u0081\u008d\u008f\u0090\u009d\u0178', (45000.5625, 0, 0, 1)),
                ('\u00e9\u00ff\u00a0\u0160', (45000.625, 0, 1, 1))]), roundtrip=True)

# Values no sound race holds are kept as they are, bit for bit.
case('hostile-values', {
    'race.txt': b'1\r\n2\r\n3\r\n',
    'race.tmn': b'1\r\n2\r\n3\r\n',
    'race.tim': struct.pack('<Qi', 0x7FF0000000000000, -5)
    + rec_bits(0x7FF8000000000000, 0x7FFFFFFF, -1, -0x80000000)
    + rec_bits(0xFFF4000000000001, 77, 1000000, 3)
    + rec(1.7976931348623157e308, -1, 2, 2147483647),
}, expected(text='1\n2\n3\n', has_names=True, race_start='bits:7ff0000000000000', circuit=-5, entries=[
    ('1', ('bits:7ff8000000000000', 2147483647, -1, -2147483648)),
    ('2', ('bits:fff4000000000001', 77, 1000000, 3)),
    ('3', (1.7976931348623157e308, -1, 2, 2147483647))]), roundtrip=True)

# A binary file is read as text, NUL bytes and all.
case('binary', {'race.txt': b'\x00\x01\x02\xff\r\n\x00'},
     expected(text='\u0000\u0001\u0002\u00ff\n\u0000'), roundtrip=True)

# No passing-list file: the open fails before any companion is looked at.
case('no-passing-file', {
    'race.tmn': b'3\r\n',
    'race.tim': head(45000.5, 950) + rec(45000.5625, 0, 0, 1),
}, expected(passing='open'))


def main():
    for name, (files, exp, roundtrip) in CASES.items():
        folder = os.path.join(HERE, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for file_name, data in files.items():
            with open(os.path.join(folder, file_name), 'wb') as f:
                f.write(data)
        with open(os.path.join(folder, 'expected.txt'), 'w', newline='\n') as f:
            f.write(exp)
        if roundtrip:
            open(os.path.join(folder, 'roundtrip'), 'wb').close()


if __name__ == '__main__':
    main()
