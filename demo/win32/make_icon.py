#!/usr/bin/env python3
"""Draws the demo program's icon (an identity card under a scan line) and
writes it as a Windows .ico with 16, 32 and 48 pixel images, 32-bit BGRA.

    python3 demo/win32/make_icon.py demo/win32/velmora.ico

The committed velmora.ico is this script's output; run it again after a
change to the drawing."""

import struct
import sys

SAMPLES = 4  # per pixel and axis, for smooth edges


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(u, v):
    """Colour (r, g, b, a) at a point of the unit square, y downwards."""
    # The scan beam: a green band across the card.
    if 0.60 <= v <= 0.68 and 0.02 <= u <= 0.98:
        return (40, 200, 90, 255)
    if inside_rounded(u, v, 0.06, 0.20, 0.94, 0.84, 0.08):
        if not inside_rounded(u, v, 0.10, 0.24, 0.90, 0.80, 0.05):
            return (20, 60, 140, 255)  # border
        if 0.16 <= u <= 0.42 and 0.32 <= v <= 0.72:
            head = (u - 0.29) ** 2 / 0.008 + (v - 0.45) ** 2 / 0.010 <= 1
            shoulders = v >= 0.58 and (u - 0.29) ** 2 / 0.02 + (v - 0.74) ** 2 / 0.02 <= 1
            return (70, 90, 120, 255) if head or shoulders else (200, 215, 235, 255)
        for line_top in (0.34, 0.46, 0.72):
            if 0.50 <= u <= 0.84 and line_top <= v <= line_top + 0.06:
                return (90, 110, 150, 255)
        return (235, 243, 252, 255)
    return (0, 0, 0, 0)


def render(size):
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (x + (sx + 0.5) / SAMPLES) / size
                    v = (y + (sy + 0.5) / SAMPLES) / size
                    r, g, b, a = colour_at(u, v)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            n = SAMPLES * SAMPLES
            alpha = total[3] // n
            if total[3]:
                rgb = [c // total[3] for c in total[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], alpha))
        pixels.append(row)
    return pixels


def dib(size):
    """BITMAPINFOHEADER, bottom-up BGRA rows, and the AND mask."""
    pixels = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def main(path):
    sizes = (16, 32, 48)
    images = [dib(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "velmora.ico")
