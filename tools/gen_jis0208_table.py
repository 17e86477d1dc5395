#!/usr/bin/env python3
"""Writes src/decoding/jis0208_table.cpp: Unicode to JIS X 0208 for the UTF-8 reader.

The table comes from the C library's iconv converters, called through ctypes,
one character at a time:

  - EUC-JP gives the character of every cell of JIS X 0208 (rows 1..94, the
    cells it assigns) and of every half-width katakana (0x8E 0xA1..0xDF);
  - CP932, on the Shift-JIS form of the same cells, gives the code points
    that Windows uses for a few of them (U+FF5E for the wave dash, U+2225,
    U+FF0D, U+FFE0, U+FFE1, U+FFE2);
  - EUC-JISX0213, on the same cells, gives U+2014 for the dash of 1-1-29;
  - the yen sign and the overline, which JIS X 0201 puts where ASCII has the
    backslash and the tilde, take the full-width yen sign and overline of
    JIS X 0208 (ALIASES): the fonts draw them no narrower.

A cell may so be reached from more than one code point; no code point may
reach two cells. Cells that only CP932 assigns (the NEC row 13 and the IBM
extensions) are not JIS X 0208 and stay out.

Usage: tools/gen_jis0208_table.py [--check] [output]
  The output defaults to src/decoding/jis0208_table.cpp beside this script's
  folder. With --check nothing is written; the exit status says whether the
  file holds what would be written.
"""
import ctypes
import ctypes.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "src", "decoding", "jis0208_table.cpp")

# Code points every table must carry, and their cells: the JIS and the
# Windows-style forms of the characters whose two mappings differ.
REQUIRED = {
    0x301C: 0x2141, 0xFF5E: 0x2141,  # wave dash
    0x2016: 0x2142, 0x2225: 0x2142,  # double vertical line
    0x2212: 0x215D, 0xFF0D: 0x215D,  # minus
    0x00A2: 0x2171, 0xFFE0: 0x2171,  # cent
    0x00A3: 0x2172, 0xFFE1: 0x2172,  # pound
    0x00AC: 0x224C, 0xFFE2: 0x224C,  # not
    0x2015: 0x213D, 0x2014: 0x213D,  # dash
    0x3042: 0x2422, 0x65E5: 0x467C,  # あ, 日
    0x2500: 0x2821, 0x2542: 0x2840,  # the first and last box-drawing characters
    0x3013: 0x222E,                  # the geta mark itself
    0x00A5: 0x216F, 0x203E: 0x2131,  # the JIS X 0201 yen sign and overline
}


# Code points that reach a cell by being the same character in another form.
ALIASES = {
    0x00A5: 0x216F,  # yen sign
    0x203E: 0x2131,  # overline
}


class Iconv:
    """One-shot conversions to UTF-32BE through the C library's iconv."""

    def __init__(self):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv_close.argtypes = [ctypes.c_void_p]
        libc.iconv.restype = ctypes.c_size_t
        pointer = ctypes.POINTER(ctypes.c_void_p)
        size = ctypes.POINTER(ctypes.c_size_t)
        libc.iconv.argtypes = [ctypes.c_void_p, pointer, size, pointer, size]
        self.libc = libc
        self.handles = {}

    def handle(self, code):
        if code not in self.handles:
            cd = self.libc.iconv_open(b"UTF-32BE", code.encode())
            if cd is None or cd == ctypes.c_void_p(-1).value:
                sys.exit("iconv has no converter for %s" % code)
            self.handles[code] = cd
        return self.handles[code]

    def decode(self, code, data):
        """The code points of `data`, or None when iconv rejects it."""
        cd = self.handle(code)
        self.libc.iconv(cd, None, None, None, None)  # initial state
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(64)
        inp = ctypes.c_void_p(ctypes.addressof(inbuf))
        inleft = ctypes.c_size_t(len(data))
        outp = ctypes.c_void_p(ctypes.addressof(outbuf))
        outleft = ctypes.c_size_t(64)
        failed = ctypes.c_size_t(-1).value
        if self.libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                           ctypes.byref(outleft)) == failed or inleft.value:
            return None
        if self.libc.iconv(cd, None, None, ctypes.byref(outp), ctypes.byref(outleft)) == failed:
            return None
        out = outbuf.raw[:64 - outleft.value]
        return [int.from_bytes(out[k:k + 4], "big") for k in range(0, len(out), 4)]

    def close(self):
        for cd in self.handles.values():
            self.libc.iconv_close(cd)


def sjis_of(j1, j2):
    lead = (j1 + 1) // 2 + (0x70 if j1 <= 0x5E else 0xB0)
    trail = j2 + (0x1F if j2 <= 0x5F else 0x20) if j1 & 1 else j2 + 0x7E
    return bytes([lead, trail])


def build():
    iconv = Iconv()
    table = {}  # code point -> JIS code, or half-width katakana byte

    def add(cp, value, why):
        if cp in table and table[cp] != value:
            sys.exit("U+%04X would reach both %04X and %04X (%s)" % (cp, table[cp], value, why))
        table[cp] = value

    cells = 0
    for j1 in range(0x21, 0x7F):
        for j2 in range(0x21, 0x7F):
            jis = j1 << 8 | j2
            euc = iconv.decode("EUC-JP", bytes([j1 | 0x80, j2 | 0x80]))
            if euc is None:
                continue
            if len(euc) != 1:
                sys.exit("EUC-JP gives %d code points for %04X" % (len(euc), jis))
            cells += 1
            add(euc[0], jis, "EUC-JP")
            for code, data in (("CP932", sjis_of(j1, j2)),
                               ("EUC-JISX0213", bytes([j1 | 0x80, j2 | 0x80]))):
                other = iconv.decode(code, data)
                if other is not None and len(other) == 1 and other[0] != euc[0]:
                    add(other[0], jis, code)
    for byte in range(0xA1, 0xE0):
        kana = iconv.decode("EUC-JP", bytes([0x8E, byte]))
        if kana != [0xFF61 + byte - 0xA1]:
            sys.exit("EUC-JP 8E %02X is not U+%04X" % (byte, 0xFF61 + byte - 0xA1))
        add(kana[0], byte, "half-width katakana")
    iconv.close()
    for cp, jis in ALIASES.items():
        add(cp, jis, "alias")

    if cells != 6879:
        sys.exit("EUC-JP assigns %d cells of JIS X 0208, not 6879" % cells)
    for cp, jis in REQUIRED.items():
        if table.get(cp) != jis:
            sys.exit("U+%04X must reach %04X, the table has %s" % (cp, jis, table.get(cp)))
    for cp in table:
        if cp < 0x80 or cp > 0xFFFF:
            sys.exit("U+%04X is outside the table's range" % cp)
    return table


def render(table):
    blocks = sorted({cp >> 8 for cp in table})
    number = {high: k + 1 for k, high in enumerate(blocks)}
    out = []
    w = out.append
    w("// Unicode to JIS X 0208, generated by tools/gen_jis0208_table.py from the")
    w("// C library's iconv tables (EUC-JP, with the CP932 and EUC-JISX0213 code")
    w("// points of the same cells). Do not edit; run the script again.")
    w("//")
    w("// %d code points: %d reach a cell of JIS X 0208, %d are half-width katakana."
      % (len(table), sum(1 for v in table.values() if v > 0xFF),
         sum(1 for v in table.values() if v <= 0xFF)))
    w('#include "decoding/jis0208_table.h"')
    w("")
    w("namespace tavox::utf8 {")
    w("")
    w("const std::uint8_t kJisBlockOf[256] = {")
    for row in range(0, 256, 16):
        w("    " + " ".join("%3d," % number.get(high, 0) for high in range(row, row + 16)))
    w("};")
    w("")
    w("const std::uint16_t kJisBlocks[%d][256] = {" % (len(blocks) + 1))
    w("    {},  // no character of the block is in the table")
    for high in blocks:
        w("    {  // U+%02X00" % high)
        for row in range(0, 256, 8):
            values = [table.get(high << 8 | low, 0) for low in range(row, row + 8)]
            w("        " + " ".join("0x%04X," % v for v in values))
        w("    },")
    w("};")
    w("")
    w("static_assert(sizeof kJisBlocks / sizeof kJisBlocks[0] <= 256);")
    w("")
    w("}  // namespace tavox::utf8")
    return "\n".join(out) + "\n"


def write_or_check(argv, default_output, text, script):
    """Writes `text` to the named file (or `default_output`); with --check,
    only says whether the file already holds it. The exit status either way."""
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    path = paths[0] if paths else default_output
    if check:
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print("%s is not what tools/%s writes" % (path, script))
        return 0 if same else 1
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


def main(argv):
    return write_or_check(argv, DEFAULT_OUTPUT, render(build()), "gen_jis0208_table.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
