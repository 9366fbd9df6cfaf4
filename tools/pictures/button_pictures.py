#!/usr/bin/env python3
"""Draws the add-in's button pictures and packs each into an icon file with icotool.

Every picture is a shape on a disc, drawn at 32, 16, 24 and 48 pixels (the first is the one a plain
icon load shows) with 4 x 4 supersampling for smooth edges. Run from anywhere:
    tools/pictures/button_pictures.py src/CommonOLK/pictures
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (32, 16, 24, 48)
SAMPLES = 4


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, inner, outer):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def question_mark(x, y):
    hook = ring(0.5, 0.36, 0.10, 0.20)(x, y) and not (x < 0.5 and y > 0.36)
    return hook or rect(0.445, 0.52, 0.555, 0.64)(x, y) or disc(0.5, 0.76, 0.07)(x, y)


def letter_i(x, y):
    return disc(0.5, 0.28, 0.075)(x, y) or rect(0.44, 0.41, 0.56, 0.76)(x, y)


def globe_lines(x, y):
    if not disc(0.5, 0.5, 0.36)(x, y):
        return False
    meridian = abs(((x - 0.5) / 0.17) ** 2 + ((y - 0.5) / 0.36) ** 2 - 1) < 0.28
    return (meridian or abs(x - 0.5) < 0.035 or abs(y - 0.5) < 0.035
            or abs(y - 0.31) < 0.03 or abs(y - 0.69) < 0.03)


# name: (disc colour, rim colour, white mark)
PICTURES = {
    "help": ((0x2B, 0x6C, 0xC4), (0x1A, 0x46, 0x85), question_mark),
    "about": ((0x2B, 0x6C, 0xC4), (0x1A, 0x46, 0x85), letter_i),
    "language2": ((0x1F, 0x9E, 0x89), (0x14, 0x6B, 0x5C), globe_lines),
}


def render(size, fill, rim, mark):
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    d = math.hypot(x - 0.5, y - 0.5)
                    if d > 0.47:
                        continue
                    colour = (255, 255, 255) if mark(x, y) else rim if d > 0.47 - 1.2 / size else fill
                    for i in range(3):
                        acc[i] += colour[i]
                    acc[3] += 1
            n = acc[3]
            if n:
                row += bytes(round(acc[i] / n) for i in range(3)) + bytes([round(255 * n / SAMPLES ** 2)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, (fill, rim, mark) in PICTURES.items():
            files = []
            for size in SIZES:
                path = os.path.join(tmp, f"{name}-{size}.png")
                with open(path, "wb") as f:
                    f.write(render(size, fill, rim, mark))
                files.append(path)
            subprocess.run(["icotool", "-c", "-o", os.path.join(out, name + ".ico")] + files, check=True)


if __name__ == "__main__":
    main()
