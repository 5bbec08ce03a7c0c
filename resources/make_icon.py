#!/usr/bin/env python3
"""Writes kosaver.ico (icon 199): a small monitor whose black screen shows a
loop drawn in the colours of the saver's hue ramp. One drawing at 16, 24, 32,
48 and 256 pixels, so the platform picks the size it needs: the small ones as
32-bit bitmaps with the AND mask, the 256-pixel one as PNG.

    python3 resources/make_icon.py resources/kosaver.ico
    python3 resources/make_icon.py --check resources/kosaver.ico   # exit 1 if it differs
"""
import colorsys
import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 256)

TRANSPARENT = None


def picture(size):
    """Rows of (r, g, b, a) tuples or TRANSPARENT, top row first."""
    px = [[TRANSPARENT] * size for _ in range(size)]
    s = size / 32.0

    def box(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(math.ceil(y1 * s))):
            for x in range(int(x0 * s), int(math.ceil(x1 * s))):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour

    grey, dark, light = (160, 160, 168, 255), (72, 72, 80, 255), (216, 216, 224, 255)
    box(1, 2, 31, 24, dark)        # bezel shadow
    box(1, 2, 30, 23, light)       # bezel highlight
    box(2, 3, 30, 23, grey)        # bezel
    box(4, 5, 28, 21, (0, 0, 0, 255))  # the screen
    box(13, 24, 19, 27, dark)      # neck
    box(8, 27, 24, 30, grey)       # foot
    box(8, 29, 24, 30, dark)

    # A Lissajous loop across the screen, coloured along the ramp; one pixel
    # wide up to 32 pixels, about a twentieth of a unit wider per pixel above.
    steps = 400 * max(1, size // 32)
    pen = max(1, size // 48)
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 + 10.5 * math.sin(3 * t + 0.5)
        y = 13 + 6.5 * math.sin(2 * t)
        r, g, b = colorsys.hsv_to_rgb(i / steps, 1.0, 1.0)
        for dy in range(pen):
            for dx in range(pen):
                xi, yi = int(x * s) + dx - pen // 2, int(y * s) + dy - pen // 2
                if int(4 * s) <= xi < int(28 * s) and int(5 * s) <= yi < int(21 * s):
                    px[yi][xi] = (int(r * 255), int(g * 255), int(b * 255), 255)
    return px


def png(size):
    """The picture as a PNG with an alpha channel."""
    raw = bytearray()
    for row in picture(size):
        raw.append(0)  # no filter
        for p in row:
            raw += bytes(p if p else (0, 0, 0, 0))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def image(size):
    px = picture(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(px):
        for p in row:
            r, g, b, a = p if p else (0, 0, 0, 0)
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p is TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def icon():
    images = [(size, png(size) if size == 256 else image(size)) for size in SIZES]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        # A width or height of 256 is written as 0.
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


def main(argv):
    check = argv[:1] == ['--check']
    if check:
        argv = argv[1:]
    path = argv[0] if argv else 'kosaver.ico'
    if check:
        with open(path, 'rb') as f:
            if f.read() != icon():
                print(f'{path} is not what {sys.argv[0]} draws: run it again')
                return 1
        return 0
    with open(path, 'wb') as f:
        f.write(icon())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
