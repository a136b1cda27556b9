#!/usr/bin/env python3
"""Draws the application's glyph pictures that screens size their controls
from: the photo viewer's (white glyphs and a blue selection badge) and the
navigation bar's buttons (in the bar's accent colour). Flat shapes at twice
their size in points, written as PNG with zlib alone, each pixel the average
of 4 x 4 samples so edges are smooth.

    python3 tools/glyph_pictures/make_glyph_pictures.py resources

writes <name>@2x.png under the resource folder for each name below. The
sizes are those such icons have on a 320-point-wide screen: 22 points for a
bar's glyph, 30 for the selection badge on a page, 22 for the one in a grid
cell, 37 for the check mark a HUD shows, 44 for the picture of a failed load.
"""

import math
import os
import struct
import sys
import zlib

SCALE = 2
SAMPLES = 4
WHITE = (255, 255, 255, 255)
SHADE = (0, 0, 0, 90)
BLUE = (0, 122, 255, 255)
GREY = (160, 160, 160, 255)
ACCENT = (248, 102, 66, 255)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


# Shapes in points: each answers whether a point lies inside it.
def stroke(points, width, closed=False):
    half = width / 2
    pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
    return lambda x, y: any(segment_distance(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in pairs)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def draw(size, layers):
    """layers: (colour, shape) painted in order over a clear picture."""
    width, height = size
    pw, ph = width * SCALE, height * SCALE
    rows = []
    for j in range(ph):
        row = bytearray([0])
        for i in range(pw):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    x = (i + (si + 0.5) / SAMPLES) / SCALE
                    y = (j + (sj + 0.5) / SAMPLES) / SCALE
                    r = g = b = a = 0.0
                    for colour, shape in layers:
                        if shape(x, y):
                            ca = colour[3] / 255
                            r = colour[0] * ca + r * (1 - ca)
                            g = colour[1] * ca + g * (1 - ca)
                            b = colour[2] * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                pixel = [round(acc[k] / n / alpha) for k in range(3)] + [round(alpha * 255)]
            else:
                pixel = [0, 0, 0, 0]
            row.extend(min(255, max(0, v)) for v in pixel)
        rows.append(bytes(row))
    return pw, ph, b"".join(rows)


def png(pw, ph, data):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", pw, ph, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


def arrow(pointing_left):
    # An outlined arrow head over a short shaft, in a 22-point square.
    tip, back = (4.0, 18.0) if pointing_left else (18.0, 4.0)
    head = [(tip, 11.0), (back - (3.0 if pointing_left else -3.0), 4.0), (back - (3.0 if pointing_left else -3.0), 18.0)]
    return [(WHITE, stroke(head, 1.6, closed=True)), (WHITE, stroke([(head[1][0], 11.0), (back, 11.0)], 1.6))]


def grid():
    layers = []
    for row in range(3):
        for column in range(3):
            x, y = 3 + column * 6, 3 + row * 6
            layers.append((WHITE, rect(x, y, x + 4, y + 4)))
    return layers


def check(cx, cy, span, width):
    # A tick whose short arm starts left of the centre and long arm rises right.
    s = span / 2
    points = [(cx - s, cy), (cx - s * 0.3, cy + s * 0.65), (cx + s, cy - s * 0.7)]
    return stroke(points, width)


def selection(size, on):
    c = size / 2
    r = c - 1.5
    layers = [(BLUE if on else SHADE, disc(c, c, r)), (WHITE, ring(c, c, r, 1.5))]
    if on:
        layers.append((WHITE, check(c, c + 0.5, size * 0.45, size / 13)))
    return layers


def failed_picture():
    # A picture frame with a mountain, struck through.
    frame = [(8, 10), (36, 10), (36, 34), (8, 34)]
    return [(GREY, stroke(frame, 2, closed=True)),
            (GREY, stroke([(11, 31), (19, 21), (25, 27), (29, 23), (33, 31)], 2)),
            (GREY, disc(29, 16, 2.5)),
            (GREY, stroke([(6, 38), (38, 6)], 2))]


def camera():
    # A body with a raised finder and a round lens, in a 26 x 22 box.
    body = [(2, 7), (8, 7), (10, 4), (16, 4), (18, 7), (24, 7), (24, 19), (2, 19)]
    return [(ACCENT, stroke(body, 1.6, closed=True)), (ACCENT, ring(13, 12.5, 4, 1.6)), (ACCENT, disc(20.5, 10, 0.9))]


def group():
    # Two people, the one in front larger.
    def person(cx, top, r, shoulders):
        head = ring(cx, top + r, r, 1.5)
        body = stroke([(cx - shoulders, 20), (cx - shoulders, 18), (cx - shoulders + 2, top + 2 * r + 2.5),
                       (cx + shoulders - 2, top + 2 * r + 2.5), (cx + shoulders, 18), (cx + shoulders, 20)], 1.5)
        return [(ACCENT, head), (ACCENT, body)]
    return person(15.5, 4, 3, 5) + person(8, 2, 3.5, 6)


def dots(colour):
    return [(colour, disc(x, 11, 2)) for x in (5, 11, 17)]


def more_in_circle():
    return [(ACCENT, ring(11, 11, 9.5, 1.5))] + [(ACCENT, disc(x, 11, 1.5)) for x in (7, 11, 15)]


def compose():
    # A sheet open at its top right corner with a pencil writing across it.
    sheet = stroke([(12, 4), (3, 4), (3, 19), (18, 19), (18, 10)], 1.5)
    pencil = stroke([(9, 13), (19.5, 2.5)], 2.6)
    tip = stroke([(9, 13), (8, 14)], 1.2)
    return [(ACCENT, sheet), (ACCENT, pencil), (ACCENT, tip)]


VIEWER = "ZoviPhotoBrowser.bundle/images/"
PICTURES = {
    VIEWER + "UIBarButtonItemArrowOutlineLeft": ((22, 22), arrow(True)),
    VIEWER + "UIBarButtonItemArrowOutlineRight": ((22, 22), arrow(False)),
    VIEWER + "UIBarButtonItemGrid": ((22, 22), grid()),
    VIEWER + "ImageSelectedOff": ((30, 30), selection(30, False)),
    VIEWER + "ImageSelectedOn": ((30, 30), selection(30, True)),
    VIEWER + "ImageSelectedSmallOff": ((22, 22), selection(22, False)),
    VIEWER + "ImageSelectedSmallOn": ((22, 22), selection(22, True)),
    VIEWER + "Checkmark": ((37, 37), [(WHITE, check(18.5, 19.5, 24, 3.2))]),
    VIEWER + "ImageError": ((44, 44), failed_picture()),
    "camera": ((26, 22), camera()),
    "contact_face_group_icon": ((22, 22), group()),
    "detail_more": ((22, 22), dots(ACCENT)),
    "topic_header_edit": ((22, 22), compose()),
    "MyWebViewController.bundle/Session_Multi_More": ((22, 22), more_in_circle()),
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_glyph_pictures.py RESOURCES_FOLDER")
    for name, (size, layers) in PICTURES.items():
        path = os.path.join(sys.argv[1], name + "@2x.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(png(*draw(size, layers)))


if __name__ == "__main__":
    main()
