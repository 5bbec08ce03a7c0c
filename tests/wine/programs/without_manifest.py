#!/usr/bin/env python3
"""Copies a PE program with its manifest resource hidden: the resource type
24 in the root of the resource directory becomes type 25, so the loader finds
no manifest. The control case of the planted-library test.

    without_manifest.py IN OUT
"""
import struct
import sys

data = bytearray(open(sys.argv[1], 'rb').read())
pe = struct.unpack_from('<I', data, 0x3c)[0]
sections = struct.unpack_from('<H', data, pe + 6)[0]
opt = pe + 24
rsrc_rva = struct.unpack_from('<I', data, opt + 96 + 8 * 2)[0]
table = opt + struct.unpack_from('<H', data, pe + 20)[0]
for i in range(sections):
    vsize, va, rsize, raw = struct.unpack_from('<IIII', data, table + 40 * i + 8)
    if va <= rsrc_rva < va + max(vsize, rsize):
        root = raw + rsrc_rva - va
        break
else:
    raise SystemExit('no resource section')
named, numbered = struct.unpack_from('<HH', data, root + 12)
for i in range(named + numbered):
    entry = root + 16 + 8 * i
    if struct.unpack_from('<I', data, entry)[0] == 24:
        struct.pack_into('<I', data, entry, 25)
        break
else:
    raise SystemExit('no manifest resource')
open(sys.argv[2], 'wb').write(data)
