#!/usr/bin/env python3
"""Writes src/platform/ui/sans_advances.inc and sans_bold_advances.inc, the
advance widths of the Latin sans-serif face that the screen measures and
draws Latin text in, regular and bold: Liberation Sans (Debian's
fonts-liberation2, SIL Open Font License), whose widths are those of the
Helvetica/Arial class a phone's system font belongs to.

    tools/sans_advances/make_sans_advances.py            (both tables)
    tools/sans_advances/make_sans_advances.py FONT_TTF OUT_INC

Every code point of BLOCKS that the face maps to a glyph is listed with its
advance in units of RANGE per em (the face's own units scaled exactly when
it has 2048 per em, as Liberation Sans has), sorted by code point. The face's
own file is read directly (its "head", "hhea", "hmtx" and "cmap" tables), so
the script needs Python alone.
"""

import os
import struct
import sys

FONT_DIR = "/usr/share/fonts/truetype/liberation2"
OUT_DIR = os.path.join(os.path.dirname(__file__), "..", "..", "src", "platform", "ui")
# Each face and the table written from it.
DEFAULT_TABLES = [
    (os.path.join(FONT_DIR, "LiberationSans-Regular.ttf"), os.path.join(OUT_DIR, "sans_advances.inc")),
    (os.path.join(FONT_DIR, "LiberationSans-Bold.ttf"), os.path.join(OUT_DIR, "sans_bold_advances.inc")),
]
RANGE = 2048
# Latin letters with their accents (pinyin's tone marks among them), digits,
# punctuation, the general punctuation block (quotes, dashes, "…"), currency
# signs and letter-like symbols. Greek and Cyrillic are left out: the text
# engine shapes them with HarfBuzz (in this same face, which has them), as
# it shapes every script the tables do not hold.
BLOCKS = [
    (0x0020, 0x007E),
    (0x00A0, 0x024F),
    (0x2000, 0x206F),
    (0x20A0, 0x20CF),
    (0x2100, 0x214F),
]


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    found = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        found[tag.decode("latin-1")] = data[offset:offset + length]
    return found


def character_map(cmap):
    """Code point -> glyph index, from the best Unicode subtable."""
    count = struct.unpack(">H", cmap[2:4])[0]
    subtables = {}
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        subtables[(platform, encoding)] = offset
    for key in [(3, 10), (0, 4), (3, 1), (0, 3)]:
        if key in subtables:
            return read_subtable(cmap, subtables[key])
    raise SystemExit("no Unicode character map in the face")


def read_subtable(cmap, offset):
    form = struct.unpack(">H", cmap[offset:offset + 2])[0]
    glyphs = {}
    if form == 12:
        groups = struct.unpack(">I", cmap[offset + 12:offset + 16])[0]
        for g in range(groups):
            start, end, glyph = struct.unpack(">III", cmap[offset + 16 + 12 * g:offset + 28 + 12 * g])
            for code in range(start, end + 1):
                glyphs[code] = glyph + code - start
        return glyphs
    if form != 4:
        raise SystemExit("character map form %d is not read" % form)
    segments = struct.unpack(">H", cmap[offset + 6:offset + 8])[0] // 2
    ends_at = offset + 14
    starts_at = ends_at + 2 * segments + 2
    deltas_at = starts_at + 2 * segments
    ranges_at = deltas_at + 2 * segments
    for s in range(segments):
        end = struct.unpack(">H", cmap[ends_at + 2 * s:ends_at + 2 * s + 2])[0]
        start = struct.unpack(">H", cmap[starts_at + 2 * s:starts_at + 2 * s + 2])[0]
        delta = struct.unpack(">h", cmap[deltas_at + 2 * s:deltas_at + 2 * s + 2])[0]
        range_offset = struct.unpack(">H", cmap[ranges_at + 2 * s:ranges_at + 2 * s + 2])[0]
        for code in range(start, end + 1):
            if code == 0xFFFF:
                continue
            if range_offset == 0:
                glyph = (code + delta) & 0xFFFF
            else:
                at = ranges_at + 2 * s + range_offset + 2 * (code - start)
                glyph = struct.unpack(">H", cmap[at:at + 2])[0]
                if glyph:
                    glyph = (glyph + delta) & 0xFFFF
            if glyph:
                glyphs[code] = glyph
    return glyphs


def advances(font_path):
    with open(font_path, "rb") as f:
        data = f.read()
    found = tables(data)
    units_per_em = struct.unpack(">H", found["head"][18:20])[0]
    metric_count = struct.unpack(">H", found["hhea"][34:36])[0]
    hmtx = found["hmtx"]

    def advance(glyph):
        index = min(glyph, metric_count - 1)
        return struct.unpack(">H", hmtx[4 * index:4 * index + 2])[0]

    glyphs = character_map(found["cmap"])
    widths = {}
    for first, last in BLOCKS:
        for code in range(first, last + 1):
            if code in glyphs:
                scaled = advance(glyphs[code]) * RANGE
                if scaled % units_per_em:
                    raise SystemExit("U+%04X does not scale exactly to %d units" % (code, RANGE))
                widths[code] = scaled // units_per_em
    return widths


def write_table(font_path, out_path):
    widths = advances(font_path)
    lines = [
        "// Generated by tools/sans_advances/make_sans_advances.py from %s: do not edit." % os.path.basename(font_path),
        "// { code point, advance in 1/%d em }, sorted by code point." % RANGE,
    ]
    for code in sorted(widths):
        lines.append("{ 0x%04X, %d }," % (code, widths[code]))
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%s: %d code points" % (out_path, len(widths)))


def main():
    if len(sys.argv) == 3:
        write_table(sys.argv[1], sys.argv[2])
    elif len(sys.argv) == 1:
        for font_path, out_path in DEFAULT_TABLES:
            write_table(font_path, out_path)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
