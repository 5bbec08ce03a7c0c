#!/usr/bin/env python3
"""Checks that Windows programs can start on Windows XP SP3.

    check_imports.py EXPORTS_LIST PROGRAM...

For each program: the PE header must claim Windows 5.01 as both operating
system and subsystem version, and every function it imports (from its import
table and its delay-load table) must be one that XP SP3 exports, as listed in
EXPORTS_LIST ("DLL function" per line, '#' comments). Imports by ordinal are
refused: nothing here may need one. Prints every offence; exit 1 if any.
"""
import struct
import sys


def read_exports(path):
    exports = set()
    with open(path) as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if not line:
                continue
            if len(line) != 2:
                raise SystemExit(f'{path}: bad line {line!r}')
            exports.add((line[0].lower(), line[1]))
    return exports


class Pe:
    def __init__(self, path):
        with open(path, 'rb') as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b'MZ':
            raise ValueError('not an MZ file')
        pe = struct.unpack_from('<I', d, 0x3c)[0]
        if d[pe:pe + 4] != b'PE\0\0':
            raise ValueError('not a PE file')
        sections = struct.unpack_from('<H', d, pe + 6)[0]
        optional_size = struct.unpack_from('<H', d, pe + 20)[0]
        opt = pe + 24
        if struct.unpack_from('<H', d, opt)[0] != 0x10b:
            raise ValueError('not a 32-bit PE file')
        self.os_version = struct.unpack_from('<HH', d, opt + 40)
        self.subsystem_version = struct.unpack_from('<HH', d, opt + 48)
        count = struct.unpack_from('<I', d, opt + 92)[0]
        self.directories = [struct.unpack_from('<II', d, opt + 96 + 8 * i) for i in range(count)]
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            vsize, va, rsize, raw = struct.unpack_from('<IIII', d, table + 40 * i + 8)
            self.sections.append((va, max(vsize, rsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f'address {rva:#x} outside every section')

    def string(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b'\0', o)].decode('ascii')

    def u32(self, rva):
        return struct.unpack_from('<I', self.data, self.offset(rva))[0]

    def thunks(self, rva):
        """The names (or ordinals as ints) of one DLL's import thunk table."""
        while True:
            thunk = self.u32(rva)
            if thunk == 0:
                return
            if thunk & 0x80000000:
                yield thunk & 0xffff
            else:
                yield self.string(thunk + 2)
            rva += 4

    def imports(self):
        """(dll, function or ordinal) for the import and delay-load tables."""
        result = []
        rva, size = self.directories[1] if len(self.directories) > 1 else (0, 0)
        while size:
            lookup, _, _, name, first = struct.unpack_from('<IIIII', self.data, self.offset(rva))
            if name == 0:
                break
            dll = self.string(name)
            result += [(dll, f) for f in self.thunks(lookup or first)]
            rva += 20
        rva, size = self.directories[13] if len(self.directories) > 13 else (0, 0)
        while size:
            attributes, name, _, _, names = struct.unpack_from('<IIIII', self.data, self.offset(rva))[:5]
            if name == 0:
                break
            dll = self.string(name)
            result += [(dll, f) for f in self.thunks(names)]
            rva += 32
        return result


def check(program, exports):
    faults = []
    pe = Pe(program)
    for what, version in (('operating system', pe.os_version), ('subsystem', pe.subsystem_version)):
        if version != (5, 1):
            faults.append(f'{program}: claims {what} version {version[0]}.{version[1]:02d}, not 5.01')
    imports = pe.imports()
    if not imports:
        faults.append(f'{program}: no imports found')
    for dll, function in imports:
        if isinstance(function, int):
            faults.append(f'{program}: imports ordinal {function} of {dll}')
        elif (dll.lower(), function) not in exports:
            faults.append(f'{program}: imports {dll} {function}, which Windows XP SP3 does not export')
    return faults


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    exports = read_exports(argv[1])
    faults = []
    for program in argv[2:]:
        faults += check(program, exports)
    for fault in faults:
        print(fault)
    if not faults:
        print(f'ok: {len(argv) - 2} programs import only what Windows XP SP3 exports')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
