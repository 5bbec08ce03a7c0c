#!/usr/bin/env python3
"""Writes kosaver.ico (icon 199): a small monitor whose black screen shows a
loop drawn in the colours of the saver's hue ramp. 32x32 and 16x16 images,
32 bits per pixel with the AND mask, so the platform picks the size it needs.

    python3 resources/make_icon.py resources/kosaver.ico
"""
import colorsys
import math
import struct
import sys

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

    # A Lissajous loop across the screen, coloured along the ramp.
    steps = 400
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 + 10.5 * math.sin(3 * t + 0.5)
        y = 13 + 6.5 * math.sin(2 * t)
        r, g, b = colorsys.hsv_to_rgb(i / steps, 1.0, 1.0)
        xi, yi = int(x * s), int(y * s)
        if int(4 * s) <= xi < int(28 * s) and int(5 * s) <= yi < int(21 * s):
            px[yi][xi] = (int(r * 255), int(g * 255), int(b * 255), 255)
    return px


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


def main(path):
    images = [(32, image(32)), (16, image(16))]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'kosaver.ico')
