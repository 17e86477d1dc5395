#!/usr/bin/env python3
# pixels.py OURS.pgm THEIRS.pgm TOLERANCE [REACH]
# Compares two renderings of one page (8-bit grey PGM, the same size give
# or take the last pixel row or column): the ink of each (darker than mid
# grey) must lie within REACH pixels (1 unless given) of ink in the other,
# so that edges drawn a shade differently pass and anything placed or sized
# otherwise fails. Two rasterizers draw a small glyph's strokes up to a
# pixel or two apart (hinting, weight): a reach of 2 lets that pass and
# still fails a glyph or line out of its place by a third of a column.
# TOLERANCE is the share of either's ink allowed to stand apart (0.01: one
# per cent). Prints the shares; the status says whether both are within it.
import sys


def read_pgm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P5" or fields[3] != b"255":
        sys.exit("%s: not an 8-bit grey PGM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height]
    # Each row as a number whose set bits are its inked pixels.
    ink = bytes(1 if v < 128 else 0 for v in range(256))
    rows = []
    for y in range(height):
        row = pixels[y * width:(y + 1) * width].translate(ink)
        rows.append(int.from_bytes(row, "big"))
    return width, height, rows


def bits(rows):
    # The rows hold one byte a pixel, 0 or 1: a set pixel is a 1 in its byte.
    return sum(bin(r).count("1") for r in rows)


def spread(rows):
    # Ink grown by one pixel each way (the byte of a pixel is 8 bits wide).
    grown = []
    for y, r in enumerate(rows):
        near = r | (r << 8) | (r >> 8)
        if y > 0:
            p = rows[y - 1]
            near |= p | (p << 8) | (p >> 8)
        if y + 1 < len(rows):
            n = rows[y + 1]
            near |= n | (n << 8) | (n >> 8)
        grown.append(near)
    return grown


def apart(rows, other_grown):
    return sum(bin(r & ~g).count("1") for r, g in zip(rows, other_grown))


ours_path, theirs_path, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
reach = int(sys.argv[4]) if len(sys.argv) > 4 else 1
w1, h1, ours = read_pgm(ours_path)
w2, h2, theirs = read_pgm(theirs_path)
# The rasterizers may round the page's last pixel row or column apart.
if abs(w1 - w2) > 1 or abs(h1 - h2) > 1:
    print("sizes differ: %dx%d and %dx%d" % (w1, h1, w2, h2))
    sys.exit(1)
height = min(h1, h2)
ours, theirs = ours[:height], theirs[:height]
if w1 != w2:
    # Rows are numbers, their first pixel the highest byte: drop the extra last one.
    ours = [r >> 8 for r in ours] if w1 > w2 else ours
    theirs = [r >> 8 for r in theirs] if w2 > w1 else theirs
ink_ours, ink_theirs = bits(ours), bits(theirs)
def reached(rows):
    for _ in range(reach):
        rows = spread(rows)
    return rows


share_ours = apart(ours, reached(theirs)) / max(ink_ours, 1)
share_theirs = apart(theirs, reached(ours)) / max(ink_theirs, 1)
print("ink %d and %d pixels; apart %.4f and %.4f" % (ink_ours, ink_theirs, share_ours, share_theirs))
if ink_ours == 0 and ink_theirs == 0:
    sys.exit(0)
sys.exit(0 if share_ours <= tolerance and share_theirs <= tolerance else 1)
