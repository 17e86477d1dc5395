#!/usr/bin/env python3
"""Writes src/decoding/extra_tables.cpp: the characters beyond JIS X 0208.

The page sets JIS X 0208 in Ryumin-Light-H. The Japanese font collection
(Adobe-Japan1) has many more characters: the NEC special characters of
CP932 row 13, the NEC-selected and IBM extended kanji, accented Latin
letters, the copyright sign. They are set in Ryumin-Light-UniJIS-UCS2-H,
whose codes are the characters' own UCS-2 codes. That CMap is the one
Ghostscript inverts to find a glyph in a TrueType font standing in for
Ryumin (its CID decoding for Japan1 is built from UniJIS-UCS2-H), so every
character it reaches can be drawn there; PostScript printers with Ryumin
have it too.

The tables, all from data Debian ships:

  - the kind of every code point outside JIS X 0208 that UniJIS-UCS2-H
    (poppler-data's copy of Adobe's CMap) reaches: one column or two,
    by the class of its CID (Adobe-Japan1's proportional and half-width
    Latin, CIDs 1..632 and 9354..9737, take one; everything else two);
    a few that IPA Mincho draws full width take two (DRAWN_WIDE); the
    no-break space is a plain blank;
  - the code point of every two-byte code of CP932 that JIS X 0208 lacks
    (leads 0x87, 0xED, 0xEE, 0xFA..0xFC), from the C library's iconv;
  - the code point of every cell of JIS X 0208 (EUC-JP), for file names;
  - the CP932 code of every code point that CP932 has beyond JIS X 0208
    (what iconv's CP932 writes for it), for the contents file.

Usage: tools/gen_extra_tables.py [--check] [output]
  The output defaults to src/decoding/extra_tables.cpp beside this script's
  folder. With --check nothing is written; the exit status says whether the
  file holds what would be written.
"""
import ctypes
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_jis0208_table  # noqa: E402  (same folder)
from gen_jis0208_table import sjis_of  # noqa: E402

DEFAULT_OUTPUT = os.path.join(HERE, "..", "src", "decoding", "extra_tables.cpp")
CMAP = "/usr/share/poppler/cMap/Adobe-Japan1/UniJIS-UCS2-H"
CP932_LEADS = (0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC)
NARROW_CIDS = ((1, 632), (9354, 9737))
# Narrow by their CIDs, but drawn full width by IPA Mincho, which stands in
# for Ryumin where Ghostscript prints: given two columns, they stay in them.
DRAWN_WIDE = {0x01CD, 0x01CE, 0x01D0, 0x01D1, 0x01D2, 0x01D4, 0x0336}

NARROW, WIDE, BLANK = 1, 2, 3
NO_BREAK_SPACE = 0x00A0

# Characters every table must classify so, and CP932 codes that must give
# these code points: the ones office text is full of.
REQUIRED_KIND = {
    0x2460: WIDE, 0x2473: WIDE,  # circled 1 and 20
    0x2160: WIDE, 0x2163: WIDE,  # Roman numerals I and IV
    0x3231: WIDE, 0x2116: WIDE,  # parenthesised kabushiki, numero
    0x3349: WIDE, 0x9AD9: WIDE,  # milli in a square, the ladder-shaped taka
    0xFA11: WIDE, 0x7E8A: WIDE,  # an IBM and an NEC-selected kanji
    0x00E9: NARROW, 0x00A9: NARROW, 0x01CE: WIDE,
    NO_BREAK_SPACE: BLANK,
}
REQUIRED_CP932 = {
    0x8740: 0x2460, 0x8754: 0x2160, 0x878A: 0x3231, 0x8782: 0x2116,
    0x8790: 0x2252,  # row 13's duplicate of a JIS X 0208 character
    0xFAB1: 0xFA11, 0xED40: 0x7E8A, 0xFA5C: 0x7E8A, 0xFBFC: 0x9AD9, 0xEEE0: 0x9AD9,
}


class Iconv(gen_jis0208_table.Iconv):
    """Conversions both ways: to UTF-32BE as in the JIS X 0208 table, and back."""

    def encode(self, code, cp):
        """The bytes of one code point in `code`, or None when iconv rejects it."""
        key = ("to", code)
        if key not in self.handles:
            cd = self.libc.iconv_open(code.encode(), b"UTF-32BE")
            if cd is None or cd == ctypes.c_void_p(-1).value:
                sys.exit("iconv has no converter to %s" % code)
            self.handles[key] = cd
        cd = self.handles[key]
        self.libc.iconv(cd, None, None, None, None)
        data = cp.to_bytes(4, "big")
        inbuf = ctypes.create_string_buffer(data, 4)
        outbuf = ctypes.create_string_buffer(16)
        inp = ctypes.c_void_p(ctypes.addressof(inbuf))
        inleft = ctypes.c_size_t(4)
        outp = ctypes.c_void_p(ctypes.addressof(outbuf))
        outleft = ctypes.c_size_t(16)
        failed = ctypes.c_size_t(-1).value
        if self.libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                           ctypes.byref(outleft)) == failed or inleft.value:
            return None
        return outbuf.raw[:16 - outleft.value]


def read_cmap(path):
    """Code point -> CID of a CMap's cidrange and cidchar blocks."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    cids = {}
    for block in re.findall(r"begincidrange(.*?)endcidrange", text, re.S):
        for first, last, cid in re.findall(r"<([0-9a-fA-F]+)>\s*<([0-9a-fA-F]+)>\s*(\d+)", block):
            for cp in range(int(first, 16), int(last, 16) + 1):
                cids[cp] = int(cid) + cp - int(first, 16)
    for block in re.findall(r"begincidchar(.*?)endcidchar", text, re.S):
        for code, cid in re.findall(r"<([0-9a-fA-F]+)>\s*(\d+)", block):
            cids[int(code, 16)] = int(cid)
    return cids


def build():
    iconv = Iconv()
    unicode_of_jis = {}
    for j1 in range(0x21, 0x7F):
        for j2 in range(0x21, 0x7F):
            cps = iconv.decode("EUC-JP", bytes([j1 | 0x80, j2 | 0x80]))
            if cps is not None:
                unicode_of_jis[j1 << 8 | j2] = cps[0]
    # Every code point the JIS X 0208 table reaches, Windows forms included.
    in_jis = set(unicode_of_jis.values())
    for j1 in range(0x21, 0x7F):
        for j2 in range(0x21, 0x7F):
            cps = iconv.decode("CP932", sjis_of(j1, j2))
            if cps is not None and (j1 << 8 | j2) in unicode_of_jis:
                in_jis.update(cps)
    in_jis.add(0x2014)
    in_jis.update(gen_jis0208_table.ALIASES)
    in_jis.update(range(0xFF61, 0xFFA0))  # half-width katakana

    kinds = {}
    for cp, cid in read_cmap(CMAP).items():
        if cp < 0xA0 or cp in in_jis or 0xD800 <= cp <= 0xDFFF or 0xE000 <= cp <= 0xF8FF or cp == 0xFEFF:
            continue
        narrow = any(lo <= cid <= hi for lo, hi in NARROW_CIDS) and cp not in DRAWN_WIDE
        kinds[cp] = NARROW if narrow else WIDE
    kinds[NO_BREAK_SPACE] = BLANK

    cp932 = {}       # CP932 code beyond JIS X 0208 -> code point
    cp932_of = {}    # code point beyond JIS X 0208 -> the code iconv writes for it
    for lead in CP932_LEADS:
        for trail in range(0x40, 0xFD):
            cps = iconv.decode("CP932", bytes([lead, trail]))
            if cps is None or len(cps) != 1:
                continue
            cp932[lead << 8 | trail] = cps[0]
    for cp in sorted(set(cp932.values())):
        if cp in in_jis:
            continue
        code = iconv.encode("CP932", cp)
        if code is None or len(code) != 2:
            sys.exit("iconv's CP932 cannot write U+%04X back" % cp)
        cp932_of[cp] = int.from_bytes(code, "big")
    iconv.close()

    for cp, kind in REQUIRED_KIND.items():
        if kinds.get(cp) != kind:
            sys.exit("U+%04X must be of kind %d, the table has %s" % (cp, kind, kinds.get(cp)))
    for code, cp in REQUIRED_CP932.items():
        if cp932.get(code) != cp:
            sys.exit("CP932 %04X must give U+%04X, the table has %s" % (code, cp, cp932.get(code)))
    for code, cp in cp932.items():
        if cp not in in_jis and cp not in kinds:
            sys.exit("CP932 %04X (U+%04X) is neither in JIS X 0208 nor in the font" % (code, cp))
    if len(unicode_of_jis) != 6879:
        sys.exit("EUC-JP assigns %d cells of JIS X 0208, not 6879" % len(unicode_of_jis))
    return kinds, cp932, unicode_of_jis, cp932_of


def render(kinds, cp932, unicode_of_jis, cp932_of):
    out = []
    w = out.append
    w("// Characters beyond JIS X 0208, generated by tools/gen_extra_tables.py from")
    w("// poppler-data's UniJIS-UCS2-H and the C library's iconv (CP932, EUC-JP).")
    w("// Do not edit; run the script again.")
    w("//")
    w("// %d code points set in the Unicode font (%d in one column), %d CP932 codes"
      % (sum(1 for k in kinds.values() if k != BLANK), sum(1 for k in kinds.values() if k == NARROW),
         len(cp932)))
    w("// beyond JIS X 0208, %d of whose characters JIS X 0208 lacks." % len(cp932_of))
    w('#include "decoding/extra_tables.h"')
    w("")
    w("namespace tavox::extra {")
    w("")
    blocks = sorted({cp >> 8 for cp in kinds})
    number = {high: k + 1 for k, high in enumerate(blocks)}
    w("const std::uint8_t kKindBlockOf[256] = {")
    for row in range(0, 256, 16):
        w("    " + " ".join("%3d," % number.get(high, 0) for high in range(row, row + 16)))
    w("};")
    w("")
    w("const std::uint8_t kKindBlocks[%d][256] = {" % (len(blocks) + 1))
    w("    {},  // no character of the block is in the font")
    for high in blocks:
        w("    {  // U+%02X00" % high)
        for row in range(0, 256, 32):
            w("        " + "".join("%d," % kinds.get(high << 8 | low, 0) for low in range(row, row + 32)))
        w("    },")
    w("};")
    w("")
    w("const std::uint8_t kCp932SlotOf[256] = {")
    slot = {lead: k + 1 for k, lead in enumerate(CP932_LEADS)}
    for row in range(0, 256, 16):
        w("    " + " ".join("%d," % slot.get(lead, 0) for lead in range(row, row + 16)))
    w("};")
    w("")
    w("const std::uint16_t kCp932Extended[%d][256] = {" % (len(CP932_LEADS) + 1))
    w("    {},  // not a lead of the extensions")
    for lead in CP932_LEADS:
        w("    {  // lead 0x%02X" % lead)
        for row in range(0, 256, 8):
            w("        " + " ".join("0x%04X," % cp932.get(lead << 8 | t, 0) for t in range(row, row + 8)))
        w("    },")
    w("};")
    w("")
    w("const std::uint16_t kUnicodeOfJis[94][94] = {")
    for j1 in range(0x21, 0x7F):
        w("    {  // row %d" % (j1 - 0x20))
        for j2 in range(0x21, 0x7F, 8):
            w("        " + " ".join("0x%04X," % unicode_of_jis.get(j1 << 8 | k, 0)
                                    for k in range(j2, min(j2 + 8, 0x7F))))
        w("    },")
    w("};")
    w("")
    w("const Cp932Code kCp932Codes[%d] = {" % len(cp932_of))
    items = sorted(cp932_of.items())
    for k in range(0, len(items), 4):
        w("    " + " ".join("{0x%04X, 0x%04X}," % item for item in items[k:k + 4]))
    w("};")
    w("const std::size_t kCp932CodeCount = %d;" % len(cp932_of))
    w("")
    w("}  // namespace tavox::extra")
    return "\n".join(out) + "\n"


def main(argv):
    return gen_jis0208_table.write_or_check(argv, DEFAULT_OUTPUT, render(*build()), "gen_extra_tables.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
