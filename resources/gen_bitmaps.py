#!/usr/bin/env python3
"""Draws the monitor control's pixel art and writes it as 16-colour bitmaps:

    monitor.bmp         bitmap 3010, 368x170: the monitor image (left half) and its mask (right half)
    corner_default.bmp  bitmap 3011, 24x22: a plain raised button
    corner_now.bmp      bitmap 3012, 24x22: the button with a check mark
    corner_never.bmp    bitmap 3013, 24x22: the button with a red dot

and the same drawn at twice the size for screens of 200% (192 DPI), bitmaps
3020-3023: monitor_2x.bmp (736x340) and corner_*_2x.bmp (48x44). The art is
drawn at each size, not enlarged: curves, discs and strokes are traced at the
finer pixels, one-pixel edges become two pixels wide.

The monitor is painted with the mask ANDed in first and the image XORed over
it, so the image is black wherever the mask is white (the background shows
through there) and the mask is black wherever the monitor is.

    python3 resources/gen_bitmaps.py [DIR]          writes the four files into DIR (default: beside this script)
    python3 resources/gen_bitmaps.py --check [DIR]  exits 1 if a file in DIR differs from what this draws
"""
import os
import struct
import sys

# The standard 16-colour palette, in its usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

MONITOR_W, MONITOR_H = 184, 170
CORNER_W, CORNER_H = 24, 22
# The screen area the control's geometry string gives: left, top, right, bottom (exclusive).
SCREEN = (16, 17, 169, 130)


class Canvas:
    """A grid of palette indices; None marks a transparent pixel. Drawing
    takes the art's own coordinates (those of the 96-DPI picture) and draws
    them at the canvas's scale; fine() places one pixel of the scaled grid."""

    def __init__(self, width, height, fill=None, scale=1):
        self.scale = scale
        self.width, self.height = width * scale, height * scale
        self.px = [[fill] * self.width for _ in range(self.height)]

    def fine(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def put(self, x, y, colour):
        """One pixel of the art: a square of scale x scale."""
        s = self.scale
        for fy in range(y * s, (y + 1) * s):
            for fx in range(x * s, (x + 1) * s):
                self.fine(fx, fy, colour)

    def box(self, left, top, right, bottom, colour):
        """Fills [left, right) x [top, bottom)."""
        s = self.scale
        for y in range(top * s, bottom * s):
            for x in range(left * s, right * s):
                self.fine(x, y, colour)

    def bevel(self, left, top, right, bottom, light, dark):
        """A one-pixel frame just inside the box (scale pixels wide): light
        along the top and left edges, dark along the bottom and right ones."""
        s = self.scale
        for k in range(s):
            l, t, r, b = left * s + k, top * s + k, right * s - k, bottom * s - k
            for x in range(l, r):
                self.fine(x, t, light)
                self.fine(x, b - 1, dark)
            for y in range(t, b):
                self.fine(l, y, light)
                self.fine(r - 1, y, dark)

    def disc(self, cx2, cy2, r2, colour):
        """Fills the pixels whose centres lie within the circle; centre and
        radius in half pixels so that a disc can sit between pixels."""
        s = self.scale
        cx2, cy2, r2 = cx2 * s, cy2 * s, r2 * s
        for y in range(self.height):
            for x in range(self.width):
                dx, dy = 2 * x + 1 - cx2, 2 * y + 1 - cy2
                if dx * dx + dy * dy <= r2 * r2:
                    self.fine(x, y, colour)

    def stroke(self, x, y, dx, dy, length, thickness, colour):
        """A straight stroke from (x, y) in steps of (dx, dy) (each -1, 0 or
        1), length steps long and thickness pixels thick downwards, traced
        at the canvas's own pixels."""
        s = self.scale
        for i in range(length * s):
            for t in range(thickness * s):
                self.fine(x * s + dx * i, y * s + (s - 1 if dy < 0 else 0) + dy * i + t, colour)


def rounded_box(c, left, top, right, bottom, radius, colour):
    """Fills a box whose corners are cut round with the given radius."""
    s = c.scale
    left, top, right, bottom, radius = left * s, top * s, right * s, bottom * s, radius * s
    for y in range(top, bottom):
        for x in range(left, right):
            cx = min(max(x, left + radius), right - 1 - radius)
            cy = min(max(y, top + radius), bottom - 1 - radius)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                c.fine(x, y, colour)


def monitor(scale):
    c = Canvas(MONITOR_W, MONITOR_H, scale=scale)
    s_left, s_top, s_right, s_bottom = SCREEN

    # The stand first, so that the cabinet overlaps its top.
    # Neck: a short silver column, shaded on the right.
    c.box(78, 144, 106, 156, BLACK)
    c.box(79, 144, 105, 156, SILVER)
    c.box(101, 144, 105, 156, GREY)
    # Foot: a trapezoid, lit on top and shaded below; its slanted sides are
    # traced row by row at the canvas's pixels.
    foot_top, foot_bottom = 155, 168
    s = scale
    for y in range(foot_top * s, foot_bottom * s):
        spread = (y - foot_top * s) * 10 // ((foot_bottom - foot_top - 1) * s)
        left, right = (54 - spread) * s, (130 + spread) * s
        for x in range(left, right):
            c.fine(x, y, BLACK if x < left + s or x >= right - s else SILVER)
    c.box(54, foot_top, 130, foot_top + 1, BLACK)
    c.box(55, foot_top + 1, 129, foot_top + 2, WHITE)
    c.box(45, foot_bottom - 3, 139, foot_bottom - 1, GREY)
    c.box(44, foot_bottom - 1, 140, foot_bottom, BLACK)

    # The cabinet: a rounded grey bezel with a black outline, lit from the top left.
    rounded_box(c, 2, 2, 182, 146, 7, BLACK)
    rounded_box(c, 3, 3, 181, 145, 6, WHITE)
    rounded_box(c, 4, 4, 181, 145, 6, GREY)
    rounded_box(c, 4, 4, 180, 144, 5, SILVER)

    # The screen sits in a sunken recess: dark above and left, light below and right.
    c.box(s_left - 3, s_top - 3, s_right + 3, s_bottom + 3, SILVER)
    c.bevel(s_left - 3, s_top - 3, s_right + 3, s_bottom + 3, GREY, WHITE)
    c.bevel(s_left - 2, s_top - 2, s_right + 2, s_bottom + 2, BLACK, SILVER)
    c.bevel(s_left - 1, s_top - 1, s_right + 1, s_bottom + 1, BLACK, BLACK)
    c.box(s_left, s_top, s_right, s_bottom, TEAL)
    # A faint glare across the upper part of the glass.
    c.stroke(s_left + 44, s_top + 30, 1, -1, 28, 1, AQUA)
    c.stroke(s_left + 52, s_top + 30, 1, -1, 28, 1, AQUA)

    # Below the screen: a power button and its green lamp.
    c.box(150, 135, 162, 140, BLACK)
    c.box(151, 136, 161, 139, SILVER)
    c.bevel(151, 136, 161, 139, WHITE, GREY)
    c.box(166, 136, 170, 139, BLACK)
    c.box(167, 136, 169, 138, LIME)
    return c


def button(symbol, scale):
    """A raised 24x22 button; symbol draws on its face."""
    c = Canvas(CORNER_W, CORNER_H, SILVER, scale)
    c.bevel(0, 0, CORNER_W, CORNER_H, WHITE, BLACK)
    c.bevel(1, 1, CORNER_W - 1, CORNER_H - 1, SILVER, GREY)
    if symbol:
        symbol(c)
    return c


def check_mark(c):
    """A heavy black tick, three pixels thick."""
    # Short stroke down to the right, then the long stroke up to the right.
    c.stroke(6, 9, 1, 1, 5, 3, BLACK)
    c.stroke(10, 13, 1, -1, 9, 3, BLACK)


def red_dot(c):
    """A red dot with a dark rim, centred on the face."""
    c.disc(CORNER_W, CORNER_H, 13, MAROON)
    c.disc(CORNER_W, CORNER_H, 11, RED)
    c.put(10, 8, WHITE)  # a glint


def bmp(rows):
    """A bottom-up 4-bit bitmap file of rows of palette indices."""
    height, width = len(rows), len(rows[0])
    stride = ((width * 4 + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, index in enumerate(row):
            line[x // 2] |= index << (0 if x % 2 else 4)
        pixels += line
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    return struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset) + info + palette + bytes(pixels)


def monitor_with_mask(scale):
    """The image (black where transparent) beside its mask."""
    m = monitor(scale)
    rows = []
    for row in m.px:
        image = [BLACK if p is None else p for p in row]
        mask = [WHITE if p is None else BLACK for p in row]
        rows.append(image + mask)
    return rows


def images():
    files = {}
    for scale, suffix in ((1, ''), (2, '_2x')):
        files['monitor%s.bmp' % suffix] = bmp(monitor_with_mask(scale))
        files['corner_default%s.bmp' % suffix] = bmp(button(None, scale).px)
        files['corner_now%s.bmp' % suffix] = bmp(button(check_mark, scale).px)
        files['corner_never%s.bmp' % suffix] = bmp(button(red_dot, scale).px)
    return files


def main(argv):
    check = '--check' in argv
    args = [a for a in argv if a != '--check']
    folder = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    stale = []
    for name, data in images().items():
        path = os.path.join(folder, name)
        if check:
            try:
                with open(path, 'rb') as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(name)
        else:
            with open(path, 'wb') as f:
                f.write(data)
    if stale:
        print('gen_bitmaps: not what the generator draws: ' + ', '.join(stale) +
              ' (run python3 resources/gen_bitmaps.py)', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
