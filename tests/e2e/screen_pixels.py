#!/usr/bin/env python3
"""Counts pixels of an X screenshot (xwd output on stdin) in rectangles.

    screen_pixels.py COLOUR RECT...

COLOUR is #RRGGBB, each RECT is WxH+X+Y. Prints one line per rectangle:
the number of pixels of exactly that colour, then the number of pixels that
are neither that colour nor black.
"""
import array
import struct
import sys


def main():
    colour = sys.argv[1]
    rects = sys.argv[2:]
    if not colour.startswith("#") or len(colour) != 7 or not rects:
        sys.exit("usage: screen_pixels.py #RRGGBB WxH+X+Y...")
    data = sys.stdin.buffer.read()
    if len(data) < 100:
        sys.exit("screen_pixels.py: no xwd image on stdin")
    (header_size, _version, _format, _depth, width, height, _xoffset, byte_order, _unit, _bit_order, _pad,
     bits_per_pixel, bytes_per_line, _class, red_mask, green_mask, blue_mask, _bits_per_rgb, _entries,
     colours) = struct.unpack(">20I", data[:80])
    if bits_per_pixel not in (24, 32):
        sys.exit(f"screen_pixels.py: {bits_per_pixel} bits per pixel, only 24 and 32 are read")
    step = bits_per_pixel // 8

    def place(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value << shift) & mask

    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    wanted = place(r, red_mask) | place(g, green_mask) | place(b, blue_mask)
    colour_bits = red_mask | green_mask | blue_mask
    pixels = data[header_size + colours * 12:]
    if len(pixels) < bytes_per_line * height:
        sys.exit("screen_pixels.py: the image is cut short")

    for rect in rects:
        size, _, rest = rect.partition("+")
        w, h = (int(v) for v in size.split("x"))
        x, y = (int(v) for v in rest.split("+"))
        if x < 0 or y < 0 or x + w > width or y + h > height:
            sys.exit(f"screen_pixels.py: {rect} lies outside the {width}x{height} screen")
        same = lit = 0
        for row in range(y, y + h):
            start = row * bytes_per_line + x * step
            raw = pixels[start:start + w * step]
            if step == 4:
                line = array.array("I", raw)
                if (byte_order == 1) != (sys.byteorder == "big"):
                    line.byteswap()
            else:
                order = "big" if byte_order == 1 else "little"
                line = [int.from_bytes(raw[i:i + 3], order) for i in range(0, len(raw), 3)]
            # The bits outside the colour masks are padding: compare the
            # colour bits only.
            values = [v & colour_bits for v in line]
            same += values.count(wanted)
            lit += len(values) - values.count(wanted) - values.count(0)
        print(same, lit)


main()
