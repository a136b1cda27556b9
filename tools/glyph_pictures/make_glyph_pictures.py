#!/usr/bin/env python3
"""Draws the application's pictures: the glyphs screens size their
controls from (the photo viewer's white glyphs and blue selection badge, the
navigation bar's buttons in the bar's accent colour) and every other picture
a screen names (SCREENS: bubbles, bars, marks, placeholders, banners). Flat
shapes, written as PNG with zlib alone, each pixel the average of 4 x 4
samples so edges are smooth (large flat banners take fewer).

    python3 tools/glyph_pictures/make_glyph_pictures.py resources [NAME]

writes each picture (or the one named) under the resource folder: at twice
its size in points as <name>@2x.png, a ".jpg" name as that very file at
scale 1 (PNG inside; the decoder reads the form from the first bytes). The
glyphs' sizes are those such icons have on a 320-point-wide screen: 22
points for a bar's glyph, 30 for the selection badge on a page, 22 for the
one in a grid cell, 37 for the check mark a HUD shows, 44 for the picture of
a failed load; the screens' pictures take the sizes of the frames they are
shown in.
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
TAB_GREY = (142, 142, 147, 255)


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


def draw(size, layers, scale=SCALE, samples=SAMPLES):
    """layers: (colour, shape) painted in order over a clear picture; a
    colour may be a function of the point (a gradient)."""
    width, height = size
    pw, ph = round(width * scale), round(height * scale)
    SCALE, SAMPLES = scale, samples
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
                            if callable(colour):
                                colour = colour(x, y)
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


# Further shapes for the screens' pictures.
def polygon(points):
    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rounded_outline(x0, y0, x1, y1, r, width):
    return minus(rounded(x0, y0, x1, y1, r), rounded(x0 + width, y0 + width, x1 - width, y1 - width, max(0.0, r - width)))


def minus(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def within(shape, clip):
    return lambda x, y: shape(x, y) and clip(x, y)


def heart(cx, cy, s):
    # The curve (u² + v² − 1)³ = u² v³ at s points to a unit.
    def inside(x, y):
        u, v = (x - cx) / s, -(y - cy) / s + 0.15
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def star_points(cx, cy, r):
    return [(cx + (r if k % 2 == 0 else r * 0.42) * math.sin(k * math.pi / 5),
             cy - (r if k % 2 == 0 else r * 0.42) * math.cos(k * math.pi / 5)) for k in range(10)]


def full(x, y):
    return True


def vertical(top, bottom, height):
    """A colour running from top to bottom over the picture's height."""
    def colour(x, y):
        t = max(0.0, min(1.0, y / height))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour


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




GREEN = (96, 190, 72, 255)
PALE_GREEN = (178, 232, 120, 255)
LIGHT = (214, 214, 214, 255)
PALE = (238, 238, 238, 255)
DARK = (96, 96, 96, 255)
RED = (232, 72, 60, 255)
YELLOW = (255, 184, 36, 255)
SKY = (120, 170, 220, 255)
BLACK = (0, 0, 0, 255)
ACCENT_PALE = (253, 222, 212, 255)
AVATAR = (196, 206, 218, 255)


def chevron(w, h, direction, colour, width=2.0):
    points = {
        "left": [(w * 0.68, h * 0.12), (w * 0.32, h * 0.5), (w * 0.68, h * 0.88)],
        "right": [(w * 0.32, h * 0.12), (w * 0.68, h * 0.5), (w * 0.32, h * 0.88)],
        "up": [(w * 0.15, h * 0.68), (w * 0.5, h * 0.32), (w * 0.85, h * 0.68)],
        "down": [(w * 0.15, h * 0.32), (w * 0.5, h * 0.68), (w * 0.85, h * 0.32)],
    }[direction]
    return [(colour, stroke(points, width))]


def triangle(w, h, direction, colour):
    s = min(w, h) * 0.32
    cx, cy = w / 2, h / 2
    points = {
        "left": [(cx - s, cy), (cx + s * 0.7, cy - s), (cx + s * 0.7, cy + s)],
        "right": [(cx + s, cy), (cx - s * 0.7, cy - s), (cx - s * 0.7, cy + s)],
        "down": [(cx, cy + s * 0.7), (cx - s, cy - s * 0.6), (cx + s, cy - s * 0.6)],
    }[direction]
    return [(colour, polygon(points))]


def plus(cx, cy, s, width):
    return union(rect(cx - s, cy - width / 2, cx + s, cy + width / 2), rect(cx - width / 2, cy - s, cx + width / 2, cy + s))


def cross(cx, cy, s, width):
    return union(stroke([(cx - s, cy - s), (cx + s, cy + s)], width), stroke([(cx - s, cy + s), (cx + s, cy - s)], width))


def person(cx, cy, s):
    # A head over rounded shoulders, s high, centred on (cx, cy).
    head = disc(cx, cy - s * 0.22, s * 0.22)
    body = within(disc(cx, cy + s * 0.62, s * 0.42), lambda x, y: y <= cy + s * 0.5)
    return union(head, body)


def avatar(w, h, ground=AVATAR, figure=WHITE):
    return [(ground, full), (figure, person(w / 2, h / 2 + h * 0.05, min(w, h) * 0.8))]


def photo(w, h, ground=PALE, shade=LIGHT):
    # A mountain and a sun: a picture still to arrive.
    m = min(w, h)
    return [(ground, full),
            (shade, polygon([(w * 0.2, h * 0.72), (w * 0.42, h * 0.42), (w * 0.56, h * 0.58), (w * 0.66, h * 0.48), (w * 0.82, h * 0.72)])),
            (shade, disc(w * 0.68, h * 0.3, m * 0.07))]


def banner(w, h, top, bottom, motif=None):
    layers = [(vertical(top, bottom, h), full),
              ((255, 255, 255, 40), disc(w * 0.12, h * 1.05, h * 0.55)),
              ((255, 255, 255, 30), disc(w * 0.85, h * 1.2, h * 0.8))]
    return layers + (motif or [])


def bubble(w, h, mine, fill, edge):
    # A rounded body with its tail near the top on the sender's side.
    if mine:
        body, tail = (0, 0, w - 6, h), [(w - 6.5, 10), (w, 15), (w - 6.5, 20)]
        inner, inner_tail = (1, 1, w - 7, h - 1), [(w - 7.5, 11.2), (w - 1.8, 15), (w - 7.5, 18.8)]
    else:
        body, tail = (6, 0, w, h), [(6.5, 10), (0, 15), (6.5, 20)]
        inner, inner_tail = (7, 1, w - 1, h - 1), [(7.5, 11.2), (1.8, 15), (7.5, 18.8)]
    return [(edge, union(rounded(*body, 6), polygon(tail))), (fill, union(rounded(*inner, 5), polygon(inner_tail)))]


def bell(w, h, colour):
    cx, s = w / 2, min(w, h)
    body = polygon([(cx - s * 0.32, h * 0.72), (cx - s * 0.26, h * 0.4), (cx - s * 0.12, h * 0.24), (cx + s * 0.12, h * 0.24),
                    (cx + s * 0.26, h * 0.4), (cx + s * 0.32, h * 0.72)])
    return [(colour, union(body, disc(cx, h * 0.32, s * 0.22), rect(cx - s * 0.4, h * 0.68, cx + s * 0.4, h * 0.74),
                           disc(cx, h * 0.8, s * 0.08), disc(cx, h * 0.2, s * 0.05)))]


def gear(w, h, colour):
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.4
    teeth = [rect(-1, -1, -1, -1)]
    for k in range(8):
        a = k * math.pi / 4
        teeth.append(disc(cx + math.cos(a) * r * 0.86, cy + math.sin(a) * r * 0.86, r * 0.2))
    return [(colour, minus(union(disc(cx, cy, r * 0.76), *teeth), disc(cx, cy, r * 0.32)))]


def waves(w, h, colour, facing_right=True, count=3):
    # A sound source and its arcs, as a voice message shows while it plays.
    s = 1 if facing_right else -1
    x0 = w * 0.2 if facing_right else w * 0.8
    layers = [(colour, within(disc(x0, h / 2, h * 0.12), full))]
    for k in range(1, count):
        r = h * (0.14 + 0.16 * k)
        arc = within(ring(x0, h / 2, r, max(1.5, h * 0.07)), lambda x, y, r=r: s * (x - x0) > abs(y - h / 2) * 0.9)
        layers.append((colour, arc))
    return layers


def speaker(w, h, colour):
    body = polygon([(w * 0.12, h * 0.38), (w * 0.3, h * 0.38), (w * 0.52, h * 0.18), (w * 0.52, h * 0.82), (w * 0.3, h * 0.62), (w * 0.12, h * 0.62)])
    arcs = [within(ring(w * 0.5, h / 2, r, 1.5), lambda x, y: x > w * 0.55) for r in (w * 0.18, w * 0.32)]
    return [(colour, union(body, *arcs))]


def lock(w, h, colour, opened):
    s = min(w, h)
    body = rounded(w / 2 - s * 0.32, h * 0.45, w / 2 + s * 0.32, h * 0.88, s * 0.06)
    shift = s * 0.22 if opened else 0
    shackle = within(ring(w / 2 + shift, h * 0.42, s * 0.2, s * 0.08), lambda x, y: y <= h * 0.46)
    legs = union(rect(w / 2 + shift - s * 0.24, h * 0.42, w / 2 + shift - s * 0.16, h * 0.47),
                 rect(w / 2 + shift + s * 0.16, h * 0.42, w / 2 + shift + s * 0.24, h * 0.47))
    return [(colour, union(body, shackle, legs)), (WHITE, disc(w / 2, h * 0.64, s * 0.06))]


def pin(w, h, colour):
    s = min(w, h)
    return [(colour, minus(union(disc(w / 2, h * 0.4, s * 0.3), polygon([(w / 2 - s * 0.26, h * 0.55), (w / 2, h * 0.95), (w / 2 + s * 0.26, h * 0.55)])),
                           disc(w / 2, h * 0.4, s * 0.12)))]


def magnifier(w, h, colour, width=1.6):
    s = min(w, h)
    return [(colour, union(ring(w * 0.43, h * 0.43, s * 0.28, width), stroke([(w * 0.63, h * 0.63), (w * 0.88, h * 0.88)], width * 1.3)))]


def speech(w, h, colour, width=1.5, filled=False):
    body = (w * 0.1, h * 0.16, w * 0.9, h * 0.7)
    tail = polygon([(w * 0.28, h * 0.66), (w * 0.26, h * 0.9), (w * 0.48, h * 0.66)])
    shape = union(rounded(*body, min(w, h) * 0.14), tail)
    if not filled:
        shape = union(rounded_outline(*body, min(w, h) * 0.14, width), within(tail, lambda x, y: y > h * 0.7 - width))
    return [(colour, shape)]


def share_arrow(w, h, colour, width=1.5):
    s = min(w, h)
    box = stroke([(w * 0.36, h * 0.42), (w * 0.2, h * 0.42), (w * 0.2, h * 0.86), (w * 0.8, h * 0.86), (w * 0.8, h * 0.42), (w * 0.64, h * 0.42)], width)
    up = union(stroke([(w / 2, h * 0.64), (w / 2, h * 0.14)], width), stroke([(w / 2 - s * 0.16, h * 0.3), (w / 2, h * 0.14), (w / 2 + s * 0.16, h * 0.3)], width))
    return [(colour, union(box, up))]


def trash(w, h, colour, width=1.5):
    return [(colour, union(stroke([(w * 0.18, h * 0.26), (w * 0.82, h * 0.26)], width), stroke([(w * 0.4, h * 0.26), (w * 0.42, h * 0.14), (w * 0.58, h * 0.14), (w * 0.6, h * 0.26)], width),
                           stroke([(w * 0.26, h * 0.3), (w * 0.3, h * 0.86), (w * 0.7, h * 0.86), (w * 0.74, h * 0.3)], width),
                           stroke([(w * 0.44, h * 0.4), (w * 0.44, h * 0.74)], width), stroke([(w * 0.56, h * 0.4), (w * 0.56, h * 0.74)], width)))]


def clock(w, h, colour, width=1.5):
    s = min(w, h)
    return [(colour, union(ring(w / 2, h / 2, s * 0.4, width), stroke([(w / 2, h * 0.26), (w / 2, h / 2), (w * 0.68, h * 0.6)], width)))]


def play(w, h, colour, s=None):
    s = s or min(w, h) * 0.3
    return polygon([(w / 2 - s * 0.7, h / 2 - s), (w / 2 + s, h / 2), (w / 2 - s * 0.7, h / 2 + s)])


def pause(w, h, s=None):
    s = s or min(w, h) * 0.28
    return union(rect(w / 2 - s * 0.8, h / 2 - s, w / 2 - s * 0.25, h / 2 + s), rect(w / 2 + s * 0.25, h / 2 - s, w / 2 + s * 0.8, h / 2 + s))


def round_button(w, h, ground, colour, glyph):
    s = min(w, h)
    return [(ground, disc(w / 2, h / 2, s * 0.46)), (colour, glyph)]


def thumb(w, h, colour):
    s = min(w, h)
    return [(colour, union(rounded(w * 0.38, h * 0.42, w * 0.86, h * 0.88, s * 0.08), polygon([(w * 0.4, h * 0.46), (w * 0.5, h * 0.12), (w * 0.62, h * 0.16), (w * 0.6, h * 0.44)]),
                           rect(w * 0.12, h * 0.44, w * 0.3, h * 0.88)))]


def book(w, h, colour, width=1.5):
    return [(colour, union(stroke([(w / 2, h * 0.3), (w * 0.14, h * 0.2), (w * 0.14, h * 0.78), (w / 2, h * 0.88), (w * 0.86, h * 0.78), (w * 0.86, h * 0.2), (w / 2, h * 0.3)], width),
                           stroke([(w / 2, h * 0.3), (w / 2, h * 0.88)], width)))]


def calendar(w, h, colour, width=1.5):
    layers = [(colour, rounded_outline(w * 0.12, h * 0.2, w * 0.88, h * 0.88, 2, width)), (colour, rect(w * 0.12, h * 0.2, w * 0.88, h * 0.36)),
              (colour, rect(w * 0.3, h * 0.1, w * 0.36, h * 0.26)), (colour, rect(w * 0.64, h * 0.1, w * 0.7, h * 0.26))]
    for row in range(2):
        for column in range(3):
            layers.append((colour, disc(w * (0.3 + 0.2 * column), h * (0.52 + 0.18 * row), min(w, h) * 0.05)))
    return layers


def pencil(w, h, colour):
    return [(colour, polygon([(w * 0.2, h * 0.8), (w * 0.24, h * 0.62), (w * 0.66, h * 0.2), (w * 0.8, h * 0.34), (w * 0.38, h * 0.76)]))]


def microphone(w, h, colour, width=None):
    width = width or max(1.5, w * 0.06)
    return [(colour, union(rounded(w * 0.34, h * 0.08, w * 0.66, h * 0.6, w * 0.16),
                           within(ring(w / 2, h * 0.46, w * 0.26, width), lambda x, y: y > h * 0.46),
                           rect(w / 2 - width / 2, h * 0.72, w / 2 + width / 2, h * 0.88), rect(w * 0.32, h * 0.86, w * 0.68, h * 0.86 + width)))]


def keyboard(w, h, colour, width=1.4):
    layers = [(colour, rounded_outline(w * 0.08, h * 0.24, w * 0.92, h * 0.76, 2.5, width))]
    for row in range(2):
        for column in range(5):
            layers.append((colour, rect(w * (0.2 + 0.13 * column) - 0.9, h * (0.38 + 0.14 * row) - 0.9, w * (0.2 + 0.13 * column) + 0.9, h * (0.38 + 0.14 * row) + 0.9)))
    layers.append((colour, rect(w * 0.3, h * 0.62, w * 0.7, h * 0.62 + width)))
    return layers


def smiley(w, h, colour, width=1.5):
    s = min(w, h)
    return [(colour, union(ring(w / 2, h / 2, s * 0.4, width), disc(w * 0.37, h * 0.4, s * 0.05), disc(w * 0.63, h * 0.4, s * 0.05),
                           within(ring(w / 2, h * 0.48, s * 0.22, width), lambda x, y: y > h * 0.56)))]


def circled_plus(w, h, colour, width=1.5):
    s = min(w, h)
    return [(colour, union(ring(w / 2, h / 2, s * 0.4, width), plus(w / 2, h / 2, s * 0.2, width)))]


def capsule_plus(w, h, colour):
    # An outlined pill with a plus: "add another".
    return [(colour, union(rounded_outline(1, 1, w - 1, h - 1, (h - 2) / 2, 1.2), plus(w / 2, h / 2, h * 0.22, 1.6)))]


def radio(w, h, on):
    s = min(w, h)
    layers = [(ACCENT if on else LIGHT, ring(w / 2, h / 2, s * 0.38, 1.5))]
    if on:
        layers.append((ACCENT, disc(w / 2, h / 2, s * 0.2)))
    return layers


def selected(w, h, ground):
    s = min(w, h)
    return [(ground, disc(w / 2, h / 2, s * 0.44)), (WHITE, check(w / 2, h / 2 + 0.5, s * 0.5, s / 12))]


def unselected(w, h):
    s = min(w, h)
    return [(LIGHT, ring(w / 2, h / 2, s * 0.42, 1.4))]


def star_layers(w, h, kind):
    cx, cy, r = w / 2, h / 2 + h * 0.03, min(w, h) * 0.46
    shape = polygon(star_points(cx, cy, r))
    if kind == "full":
        return [(YELLOW, shape)]
    if kind == "half":
        return [(LIGHT, shape), (YELLOW, within(shape, lambda x, y: x <= cx))]
    return [(LIGHT, shape)]


def tile(w, h, ground, glyph_layers):
    return [(ground, rounded(0, 0, w, h, min(w, h) * 0.2))] + glyph_layers


def people(w, h, colour):
    s = min(w, h)
    return [(colour, union(person(w * 0.62, h * 0.5, s * 0.7), person(w * 0.34, h * 0.56, s * 0.62)))]


def lens(ax, ay, bx, by):
    # A leaf's blade: where two discs through both tips overlap.
    mx, my, length = (ax + bx) / 2, (ay + by) / 2, math.hypot(bx - ax, by - ay)
    nx, ny = -(by - ay) / length, (bx - ax) / length
    k = length * 0.45
    r = math.hypot(length / 2, k)
    return within(disc(mx + nx * k, my + ny * k, r), disc(mx - nx * k, my - ny * k, r))


def leaf(w, h, colour):
    # A sprout: a stem and two leaves, the growth record's mark.
    s = min(w, h)
    return [(colour, union(lens(w * 0.48, h * 0.6, w * 0.1, h * 0.34), lens(w * 0.52, h * 0.48, w * 0.9, h * 0.16),
                           stroke([(w * 0.5, h * 0.92), (w * 0.5, h * 0.5)], s * 0.08)))]


def compass(w, h, colour):
    s = min(w, h)
    return [(colour, union(ring(w / 2, h / 2, s * 0.42, s * 0.07), polygon([(w * 0.64, h * 0.36), (w * 0.44, h * 0.44), (w * 0.36, h * 0.64), (w * 0.56, h * 0.56)])))]


def flame(w, h, colour):
    s = min(w, h)
    return [(colour, union(disc(w / 2, h * 0.64, s * 0.3), polygon([(w * 0.22, h * 0.6), (w * 0.5, h * 0.06), (w * 0.78, h * 0.6)])))]


def crown(w, h, colour):
    return [(colour, polygon([(w * 0.1, h * 0.3), (w * 0.3, h * 0.55), (w * 0.5, h * 0.18), (w * 0.7, h * 0.55), (w * 0.9, h * 0.3), (w * 0.82, h * 0.82), (w * 0.18, h * 0.82)]))]


def download(w, h, colour, width=1.6):
    s = min(w, h)
    return [(colour, union(stroke([(w / 2, h * 0.14), (w / 2, h * 0.62)], width), stroke([(w / 2 - s * 0.18, h * 0.45), (w / 2, h * 0.63), (w / 2 + s * 0.18, h * 0.45)], width),
                           stroke([(w * 0.18, h * 0.62), (w * 0.18, h * 0.84), (w * 0.82, h * 0.84), (w * 0.82, h * 0.62)], width)))]


def lines(w, h, colour, width=1.6):
    return [(colour, union(*[stroke([(w * 0.2, h * y), (w * 0.8, h * y)], width) for y in (0.3, 0.5, 0.7)]))]


def dots_in(w, h, colour, r=None):
    r = r or min(w, h) * 0.08
    return [(colour, union(*[disc(w * x, h / 2, r) for x in (0.28, 0.5, 0.72)]))]


def badge_text_ground(w, h, colour):
    return [(colour, rounded(0, 0, w, h, h / 2))]


def photo_frame(w, h, colour, width=1.5):
    return [(colour, union(rounded_outline(w * 0.12, h * 0.2, w * 0.88, h * 0.8, 2, width),
                           polygon([(w * 0.2, h * 0.72), (w * 0.4, h * 0.46), (w * 0.52, h * 0.6), (w * 0.62, h * 0.5), (w * 0.8, h * 0.72)]),
                           disc(w * 0.7, h * 0.36, min(w, h) * 0.06)))]


def video_frame(w, h, colour, width=1.5):
    return [(colour, union(rounded_outline(w * 0.1, h * 0.26, w * 0.66, h * 0.74, 2, width), polygon([(w * 0.7, h * 0.5), (w * 0.9, h * 0.3), (w * 0.9, h * 0.7)])))]


def steps_picture(w, h, title_colour):
    # A book's back with its bar code, as the lending help shows it.
    layers = [(PALE, full), (WHITE, rounded(w * 0.2, h * 0.1, w * 0.8, h * 0.9, 4)), (LIGHT, rounded_outline(w * 0.2, h * 0.1, w * 0.8, h * 0.9, 4, 1))]
    for k in range(14):
        x = w * 0.3 + k * w * 0.028
        layers.append((BLACK, rect(x, h * 0.58, x + w * (0.012 if k % 3 else 0.02), h * 0.8)))
    layers.append((title_colour, rect(w * 0.3, h * 0.22, w * 0.7, h * 0.28)))
    return layers


def numbered(w, h, colour, count):
    return [(colour, disc(w / 2, h / 2, min(w, h) * 0.46))] + [(WHITE, rect(w * (0.5 - 0.09 * (count - 1)) + 0.18 * w * k - w * 0.03, h * 0.28, w * (0.5 - 0.09 * (count - 1)) + 0.18 * w * k + w * 0.03, h * 0.72)) for k in range(count)]


def welcome(w, h, top, bottom, motif):
    return banner(w, h, top, bottom) + motif


def camera_at(w, h, colour, width=1.6):
    sx, sy = w / 26, h / 22
    body = [(2 * sx, 7 * sy), (8 * sx, 7 * sy), (10 * sx, 4 * sy), (16 * sx, 4 * sy), (18 * sx, 7 * sy), (24 * sx, 7 * sy), (24 * sx, 19 * sy), (2 * sx, 19 * sy)]
    return [(colour, stroke(body, width, closed=True)), (colour, ring(13 * sx, 12.5 * sy, 4 * min(sx, sy), width))]


def heart_outline(w, h, colour, width=1.5):
    s = min(w, h) * 0.36
    return [(colour, minus(heart(w / 2, h / 2, s), heart(w / 2, h / 2 + width * 0.3, s - width)))]


def heart_full(w, h, colour):
    return [(colour, heart(w / 2, h / 2, min(w, h) * 0.36))]


def star_outline(w, h, colour, width=1.4):
    return [(colour, stroke(star_points(w / 2, h / 2 + h * 0.03, min(w, h) * 0.44), width, closed=True))]


def refresh_arrow(w, h, colour, width=2.0):
    s = min(w, h)
    arc = within(ring(w / 2, h / 2, s * 0.3, width), lambda x, y: not (x > w / 2 and y < h / 2 and (x - w / 2) < (h / 2 - y)))
    head = polygon([(w / 2 + s * 0.02, h / 2 - s * 0.42), (w / 2 + s * 0.2, h / 2 - s * 0.3), (w / 2 + s * 0.02, h / 2 - s * 0.18)])
    return [(colour, union(arc, head))]


def copy_sheets(w, h, colour, width=2.5):
    # A sheet over another: a copy.
    front = (w * 0.4, h * 0.36, w * 0.74, h * 0.78)
    back = rounded_outline(w * 0.26, h * 0.22, w * 0.6, h * 0.64, min(w, h) * 0.06, width)
    return [(colour, union(minus(back, rounded(*front, min(w, h) * 0.06)), rounded_outline(*front, min(w, h) * 0.06, width)))]


def disc_glyph(w, h, ground, glyph):
    s = min(w, h)
    return [(ground, disc(w / 2, h / 2, s * 0.48))] + [(WHITE, shape) for _, shape in glyph]


def flat(colour):
    return [(colour, full)]


def signal(w, h, level):
    # The recording meter: one more bar lit for each step of loudness.
    layers = []
    for k in range(8):
        y1 = h - 2 - k * (h - 4) / 8
        y0 = y1 - (h - 4) / 8 + 2
        layers.append((WHITE if k < level else (255, 255, 255, 60), rect(2, y0, 2 + (w - 4) * (0.45 + 0.55 * k / 7), y1)))
    return layers


def exclamation(w, h, ground):
    s = min(w, h)
    return [(ground, disc(w / 2, h / 2, s * 0.46)), (WHITE, rect(w / 2 - s * 0.05, h * 0.24, w / 2 + s * 0.05, h * 0.6)), (WHITE, disc(w / 2, h * 0.72, s * 0.06))]


def backspace(w, h, colour, width=1.4):
    outline = [(w * 0.3, h * 0.2), (w * 0.92, h * 0.2), (w * 0.92, h * 0.8), (w * 0.3, h * 0.8), (w * 0.08, h * 0.5)]
    return [(colour, union(stroke(outline, width, closed=True), cross(w * 0.6, h / 2, min(w, h) * 0.14, width)))]


def school(w, h, colour):
    return [(colour, union(polygon([(w * 0.1, h * 0.45), (w * 0.5, h * 0.12), (w * 0.9, h * 0.45)]), rect(w * 0.2, h * 0.45, w * 0.8, h * 0.88))),
            (WHITE, rect(w * 0.42, h * 0.6, w * 0.58, h * 0.88))]


def envelope(w, h):
    # A red packet with a gold coin: the reward for sharing.
    return [(RED, rounded(w * 0.08, h * 0.04, w * 0.92, h * 0.96, min(w, h) * 0.1)),
            ((200, 40, 36, 255), within(disc(w / 2, -h * 0.15, w * 0.62), lambda x, y: y < h * 0.4)),
            (YELLOW, disc(w / 2, h * 0.42, min(w, h) * 0.16))]


SCREENS = {}


def screen(size, layers, *names, scale=2, samples=SAMPLES):
    for name in names:
        SCREENS[name] = (size, layers, scale, samples)


# Chat bubbles (stretched between their caps) and the chat's bars.
screen((40, 36), bubble(40, 36, False, WHITE, LIGHT), "ReceiverTextNodeBkg_New", "ReceiverTextNodeBkg.png")
screen((40, 36), bubble(40, 36, False, PALE, LIGHT), "ReceiverTextNodeBkgHL_New")
screen((40, 36), bubble(40, 36, True, PALE_GREEN, (140, 200, 90, 255)), "SenderTextNodeBkg_New")
screen((40, 36), bubble(40, 36, True, (150, 210, 96, 255), (120, 180, 70, 255)), "SenderTextNodeBkgHL_New", "SenderAppNodeBkg_HL.png")
screen((20, 20), waves(20, 20, DARK, True), "ReceiverVoiceNodePlaying.png")
screen((20, 20), waves(20, 20, DARK, False), "SenderVoiceNodePlaying.png")
for k in range(3):
    screen((20, 20), waves(20, 20, DARK, True, k + 1), "voice_left_%d" % k)
    screen((20, 20), waves(20, 20, DARK, False, k + 1), "voice_right_%d" % k)
screen((30, 30), smiley(30, 30, DARK), "ToolViewEmotion", "topic_emoticonbutton_background")
screen((30, 30), keyboard(30, 30, DARK), "chat_input_type_text", "topic_keyboardbutton_background")
screen((30, 30), [(DARK, ring(15, 15, 12, 1.5))] + waves(30, 30, DARK, True), "chat_input_type_voice")
screen((30, 30), circled_plus(30, 30, DARK), "chat_input_type_add")
screen((30, 30), photo_frame(30, 30, DARK), "topic_toolbar_picture")
screen((12, 12), [(LIGHT, rounded(0, 0, 12, 12, 4))], "chat_input_voice_btn")
screen((25, 25), exclamation(25, 25, RED), "MessageSendFail")
screen((20, 20), [(GREY, union(*[s for _, s in bell(20, 20, GREY)], stroke([(3, 3), (17, 17)], 1.6)))], "chatRoomNotPush")
screen((80, 80), [(WHITE, ring(40, 40, 30, 3)), (WHITE, cross(40, 40, 12, 3))], "RecordCancel")
screen((50, 99), microphone(50, 99, WHITE, 3), "RecordingBkg")
for level in range(1, 9):
    screen((18, 61), signal(18, 61, level), "RecordingSignal00%d" % level)
screen((24, 24), [((255, 120, 150, 255), heart(12, 12, 8.5)), (YELLOW, disc(19, 5, 2.5))], "teachers_day")

screen((40, 36), bubble(40, 36, False, WHITE, LIGHT), "ReceiverAppNodeBkg_New")
screen((40, 36), bubble(40, 36, False, PALE, LIGHT), "ReceiverAppNodeBkg_New_HL")
screen((40, 36), bubble(40, 36, True, WHITE, LIGHT), "SenderAppNodeBkg_New")
screen((40, 36), bubble(40, 36, True, PALE, LIGHT), "SenderAppNodeBkg_New_HL")
screen((18, 61), signal(18, 61, 0), "RecordingSignal00")

# The emoji keyboard.
screen((12, 12), flat(PALE), "emoji_keybord_bg", "emoji_keybord_icon_bg")
screen((12, 12), flat(WHITE), "emoji_keybord_icon_sbg")
screen((12, 12), flat(ACCENT), "emoji_keybord_switch_sicon")
screen((30, 22), backspace(30, 22, DARK), "emoji_keybord_delete_icon")


def flower(w, h, colour):
    s = min(w, h)
    petals = [disc(w / 2 + math.cos(k * math.pi * 2 / 5) * s * 0.22, h / 2 + math.sin(k * math.pi * 2 / 5) * s * 0.22, s * 0.16) for k in range(5)]
    return [(colour, minus(union(*petals), disc(w / 2, h / 2, s * 0.1)))]


def car(w, h, colour):
    return [(colour, union(rounded(w * 0.1, h * 0.42, w * 0.9, h * 0.7, 2), polygon([(w * 0.26, h * 0.44), (w * 0.34, h * 0.26), (w * 0.66, h * 0.26), (w * 0.74, h * 0.44)]))),
            (colour, disc(w * 0.3, h * 0.74, min(w, h) * 0.1)), (colour, disc(w * 0.7, h * 0.74, min(w, h) * 0.1))]


def characters(w, h, colour, width=1.6):
    return [(colour, union(stroke([(w * 0.14, h * 0.76), (w * 0.3, h * 0.24), (w * 0.46, h * 0.76)], width), stroke([(w * 0.2, h * 0.58), (w * 0.4, h * 0.58)], width),
                           ring(w * 0.7, h * 0.62, min(w, h) * 0.14, width), stroke([(w * 0.84, h * 0.46), (w * 0.84, h * 0.78)], width)))]


for icon, drawing in (("face", smiley), ("bell", bell), ("flower", flower), ("car", car), ("characters", characters)):
    screen((24, 24), drawing(24, 24, GREY), "emoji_keybord_%s_icon" % icon)
    screen((24, 24), drawing(24, 24, ACCENT), "emoji_keybord_%s_sicon" % icon)

# The tab bar and the bars.
screen((25, 25), leaf(25, 25, ACCENT), "底部导航_成长记_选中")
screen((25, 25), people(25, 25, ACCENT), "底部导航_班级圈_选中")
screen((25, 25), compass(25, 25, ACCENT), "底部导航_探索_选中")
screen((25, 25), [(ACCENT, person(12.5, 13, 20))], "底部导航_我_选中")
# An unselected tab's picture: the same glyph in the grey the bar shows it in.
screen((25, 25), leaf(25, 25, TAB_GREY), "底部导航_成长记")
screen((25, 25), people(25, 25, TAB_GREY), "底部导航_班级圈")
screen((25, 25), compass(25, 25, TAB_GREY), "底部导航_探索")
screen((25, 25), [(TAB_GREY, person(12.5, 13, 20))], "底部导航_我")
screen((44, 44), round_button(44, 44, ACCENT, WHITE, play(44, 44, WHITE, 9)), "beauty_play_btn_n@2x")
screen((44, 44), round_button(44, 44, ACCENT, WHITE, pause(44, 44, 9)), "beauty_pause_btn_n@2x")
screen((10, 64), flat((252, 252, 252, 255)), "navBar")
screen((10, 64), flat((252, 252, 252, 235)), "navBarTranslucent")
screen((10, 1), flat((0, 0, 0, 40)), "nav_shadow", "tab_shadow")
screen((10, 49), flat((245, 245, 245, 255)), "tab_selected_bg")
screen((12, 20), chevron(12, 20, "left", ACCENT, 2.2), "backItemImage", "leftItem_backicon", "back_arrow")
screen((12, 20), chevron(12, 20, "left", ACCENT_PALE, 2.2), "backItemImage-hl", "leftItem_backicon_press")
screen((25, 25), gear(25, 25, ACCENT), "icon_setting")
screen((30, 30), bell(30, 30, ACCENT), "icon_message")
screen((20, 20), triangle(20, 20, "down", ACCENT), "navigationbar_arrow_down", "下拉菜单三角")

# Arrows and marks.
screen((10, 15), chevron(10, 15, "right", GREY, 1.5), "arrow_normal", "arrow_right")
screen((8, 15), chevron(8, 15, "right", GREY, 1.5), "箭头")
screen((8, 13), chevron(8, 13, "right", ACCENT, 1.5), "R_yellow_acc")
screen((40, 20), chevron(40, 20, "down", GREY, 2), "arrow_bottom")
screen((40, 20), chevron(40, 20, "up", GREY, 2), "arrow_top")
screen((20, 20), chevron(20, 20, "down", GREY, 1.6), "gray_arrow_down")
screen((20, 20), chevron(20, 20, "up", GREY, 1.6), "gray_arrow_up")
screen((10, 10), triangle(10, 10, "right", GREY), "group_arrow@2x")
screen((10, 10), triangle(10, 10, "down", GREY), "group_arrow_down@2x")
screen((30, 20), triangle(30, 20, "left", ACCENT), "jiao_left")
screen((30, 20), triangle(30, 20, "right", ACCENT), "jiao_right")
screen((22, 22), unselected(22, 22), "CellGraySelected")
screen((22, 22), selected(22, 22, GREEN), "CellGreenSelected")
screen((22, 22), selected(22, 22, LIGHT), "CellGreySelected")
screen((28, 24), radio(28, 24, False), "radiobutton_normal")
screen((28, 24), radio(28, 24, True), "radiobutton_selected")
screen((30, 30), [(LIGHT, rounded_outline(6, 6, 24, 24, 3, 1.5))], "checkbox")
screen((20, 20), radio(20, 20, False), "性别未选中")
screen((20, 20), radio(20, 20, True), "性别选中")
screen((18, 18), star_layers(18, 18, "full"), "star_all_select")
screen((18, 18), star_layers(18, 18, "half"), "star_half_select")
screen((18, 18), star_layers(18, 18, "empty"), "star_all_gray")
screen((60, 30), capsule_plus(60, 30, GREY), "add_Circle_gray")
screen((50, 25), capsule_plus(50, 25, RED), "add_Circle_red")
screen((30, 30), circled_plus(30, 30, ACCENT), "add_topicClumn", "topic_add_cloumn", "班级管理_添加")
screen((50, 50), circled_plus(50, 50, ACCENT, 2), "babyShowAdd")
screen((50, 50), camera_at(50, 50, ACCENT, 2.4), "babyShowCamera")
screen((70, 70), [(PALE, rounded(0, 0, 70, 70, 4)), (GREY, plus(35, 35, 14, 2.5))], "AlbumAddBtn")
screen((70, 70), [(LIGHT, rounded(0, 0, 70, 70, 4)), (DARK, plus(35, 35, 14, 2.5))], "AlbumAddBtnHL")
screen((20, 20), [(RED, disc(10, 10, 9.5)), (WHITE, cross(10, 10, 4, 1.8))], "CommentImageView_delete")
screen((20, 20), [((40, 40, 40, 230), disc(10, 10, 9)), (WHITE, cross(10, 10, 3.6, 1.6))], "btn_icon_delete_black@2x.png", "topic_icon_delete_black")
screen((20, 20), [(GREY, disc(10, 10, 9)), (WHITE, cross(10, 10, 3.6, 1.6))], "btn_icon_delete_gray")
screen((40, 40), [(GREY, cross(20, 20, 9, 2))], "topic_chanel_close_normal")
screen((40, 40), [(ACCENT, cross(20, 20, 9, 2))], "topic_chanel_close_select")
screen((60, 30), [(LIGHT, rounded_outline(1, 1, 59, 29, 4, 1))], "topic_chanel_lanmu")

# Likes, comments, shares and favourites.
screen((20, 20), heart_outline(20, 20, GREY), "favorite_heart_topicClumn_normal", "topicreply_dianzanout")
screen((20, 20), heart_full(20, 20, ACCENT), "favorite_heart_topicClumn_highlight", "topicreply_dianzanin")
screen((20, 20), heart_full(20, 20, GREY), "babyShowLike_RealGray")
screen((20, 20), star_outline(20, 20, GREY), "favorite_star_topicClumn_normal")
screen((20, 20), [(YELLOW, polygon(star_points(10, 10.6, 8.8)))], "favorite_star_topicClumn_highlight")
screen((20, 20), speech(20, 20, GREY), "comment_topicClumn_normal", "comment", "pic_comment", "topic_comment", "iconfont-pinglun")
screen((20, 20), speech(20, 20, ACCENT), "comment_topicClumn_highlight")
screen((20, 20), share_arrow(20, 20, GREY), "share_topicClumn_normal")
screen((20, 20), share_arrow(20, 20, ACCENT), "share_topicClumn_highlight")
screen((20, 20), thumb(20, 20, ACCENT), "pic_zan.png", "zan", "record_like", "btn_zan_icon_b")
screen((20, 20), speech(20, 20, WHITE, filled=True), "book_new_message")
screen((20, 20), trash(20, 20, DARK), "icon_delete", "icon_delete_action")
screen((20, 20), [(DARK, stroke([(10, 3), (18, 17), (2, 17)], 1.5, closed=True)), (DARK, rect(9.3, 7.5, 10.7, 12.5)), (DARK, disc(10, 14.5, 0.9))], "icon_report_action")
screen((20, 20), dots_in(20, 20, GREY), "icon_list_more")
screen((30, 30), [(PALE, disc(15, 15, 14))] + dots_in(30, 30, GREY), "icon_visitor_more")
screen((24, 24), [(ACCENT, disc(12, 12, 11))] + [(WHITE, s) for _, s in lines(24, 24, WHITE)], "read_topic_count_bg")
screen((20, 16), crown(20, 16, YELLOW), "crown")
screen((14, 16), flame(14, 16, RED), "hot")
screen((30, 30), flame(30, 30, RED), "book_hot_comment")
screen((40, 40), [(ACCENT, polygon([(0, 0), (40, 0), (40, 40)])), (WHITE, polygon(star_points(30, 10, 6)))], "school_notice_tag")
screen((20, 20), clock(20, 20, ACCENT), "time")
screen((10, 10), pin(10, 10, GREY), "usermessage_loction_bg")
screen((16, 16), pencil(16, 16, GREY), "location_write_penicon")
screen((15, 15), pencil(15, 15, ACCENT), "BabySchedule")
screen((15, 15), magnifier(15, 15, GREY), "searchBarIcon")
screen((20, 21), magnifier(20, 21, GREY), "search_gray")
screen((20, 20), lock(20, 20, GREY, False), "lock")
screen((20, 20), lock(20, 20, GREY, True), "lock_open")
screen((25, 25), calendar(25, 25, ACCENT), "schedule_calendar")
screen((20, 20), speaker(20, 20, ACCENT), "cm2_icn_volume")
screen((35, 35), [(ACCENT, play(35, 35, ACCENT, 8))], "playlist_btn_play")
screen((40, 20), [(ACCENT, rounded_outline(8, 2, 32, 18, 8, 1.2)), (ACCENT, play(40, 20, ACCENT, 5))], "record_play")
screen((30, 30), refresh_arrow(30, 30, ACCENT), "loading")

# Players. The audio-book bar is white: its list and next marks are dark,
# its play and pause the accent.
screen((40, 45), [(ACCENT, play(40, 45, ACCENT, 9))], "toolbar_play_h")
screen((40, 45), [(ACCENT, pause(40, 45, 9))], "toolbar_pause_h")
screen((40, 45), [(DARK, union(play(36, 45, DARK, 8), rect(27, 14.5, 29.5, 30.5)))], "toolbar_next_h")
screen((40, 45), lines(40, 45, DARK, 2), "toolbar_list_h")
screen((40, 40), round_button(40, 40, (0, 0, 0, 110), WHITE, play(40, 40, WHITE, 8)), "plom-video-player-play")
screen((40, 40), round_button(40, 40, (0, 0, 0, 110), WHITE, pause(40, 40, 8)), "plom-video-player-pause")
screen((60, 60), [(WHITE, cross(30, 30, 9, 2.4))], "plom-video-player-close")
screen((40, 40), [(WHITE, union(stroke([(12, 18), (12, 12), (18, 12)], 2), stroke([(22, 28), (28, 28), (28, 22)], 2)))], "plom-video-player-fullscreen")
screen((40, 40), [(WHITE, union(stroke([(12, 17), (17, 17), (17, 12)], 2), stroke([(23, 28), (23, 23), (28, 23)], 2)))], "plom-video-player-shrinkscreen")
screen((60, 60), round_button(60, 60, (0, 0, 0, 110), WHITE, play(60, 60, WHITE, 12)) + [(WHITE, ring(30, 30, 27, 2))], "ic_video_play")
screen((40, 40), round_button(40, 40, (0, 0, 0, 110), WHITE, play(40, 40, WHITE, 8)), "video_icon")
screen((30, 30), video_frame(30, 30, DARK), "vedio_ablum_logo")

# Share panels and the photo viewers' actions.
screen((50, 50), disc_glyph(50, 50, GREEN, speech(50, 50, WHITE, filled=True)), "share_platform_wechat")
screen((50, 50), [(GREEN, disc(25, 25, 24)), (WHITE, ring(25, 25, 12, 3)), (WHITE, disc(25, 25, 4))], "share_platform_wechat_moment")
screen((50, 50), [(SKY, disc(25, 25, 24)), (WHITE, person(25, 26, 30))], "share_platform_qqfriend")
screen((50, 50), [(YELLOW, disc(25, 25, 24)), (WHITE, polygon(star_points(25, 26, 13)))], "share_platform_qqZone")
screen((50, 50), [(RED, disc(25, 25, 24)), (WHITE, ring(25, 26, 10, 3)), (WHITE, disc(25, 26, 3.5))], "share_platform_sina")
screen((50, 50), [(ACCENT, disc(25, 25, 24))] + [(WHITE, s) for _, s in people(50, 50, WHITE)], "share_platform_insider_share")
screen((50, 50), disc_glyph(50, 50, SKY, refresh_arrow(50, 50, WHITE, 3.5)), "网页刷新")
screen((50, 50), disc_glyph(50, 50, YELLOW, copy_sheets(50, 50, WHITE)), "网址复制")
screen((50, 50), disc_glyph(50, 50, BLUE, compass(50, 50, WHITE)), "浏览器")
screen((50, 50), disc_glyph(50, 50, GREY, download(50, 50, WHITE, 3)), "share_save_local")
screen((50, 50), disc_glyph(50, 50, GREEN, leaf(50, 50, WHITE)), "action_downLoad_record")
screen((50, 50), disc_glyph(50, 50, RED, trash(50, 50, WHITE, 3)), "action_type_delete")
screen((50, 50), [(YELLOW, disc(25, 25, 24)), (WHITE, polygon(star_points(25, 26, 13)))], "collect_shareBottomView")
screen((50, 50), disc_glyph(50, 50, RED, trash(50, 50, WHITE, 3)), "delete_shareBottomView")
screen((50, 50), [(GREY, disc(25, 25, 24)), (WHITE, stroke([(25, 12), (37, 35), (13, 35)], 3, closed=True)), (WHITE, rect(23.5, 19, 26.5, 28)), (WHITE, disc(25, 31.5, 1.8))],
       "report_shareBottomView")
screen((26, 26), download(26, 26, WHITE, 2), "DrixPhotoBrowser.bundle/save_icon.png")
screen((26, 26), download(26, 26, GREY, 2), "DrixPhotoBrowser.bundle/save_icon_highlighted.png")
screen((35, 40), envelope(35, 40), "Recommend_sharemoneyicon")
screen((80, 80), envelope(80, 80), "Recommend_sharemoneyicon_weixin")

# The sign-in and registration fields' icons, grey, in the accent while the
# field is edited.
def field_icon(glyph):
    return lambda colour: [(colour, shape) for _, shape in glyph(15, 15, colour)]


def phone(w, h, colour):
    return [(colour, union(rounded_outline(w * 0.26, h * 0.06, w * 0.74, h * 0.94, 2, 1.3), rect(w * 0.42, h * 0.8, w * 0.58, h * 0.84)))]


def shield(w, h, colour):
    return [(colour, union(stroke([(w * 0.5, h * 0.06), (w * 0.86, h * 0.2), (w * 0.8, h * 0.62), (w * 0.5, h * 0.94), (w * 0.2, h * 0.62), (w * 0.14, h * 0.2)], 1.3, closed=True),
                           check(w * 0.5, h * 0.5, w * 0.42, 1.3)))]


def shifted(layers, dx):
    return [(colour, (lambda shape: lambda x, y: shape(x - dx, y))(shape)) for colour, shape in layers]


for prefix, glyph in (("用户", lambda w, h, c: [(c, person(w / 2, h / 2, h * 0.95))]), ("密码", lambda w, h, c: lock(w, h, c, False)),
                      ("注册用户", lambda w, h, c: [(c, person(w / 2, h / 2, h * 0.95))]), ("注册密码", lambda w, h, c: lock(w, h, c, False)),
                      ("注册手机", phone), ("注册验证码", shield)):
    screen((26, 15), shifted(glyph(15, 15, GREY), 5.5), prefix + "未选中时")
    screen((26, 15), shifted(glyph(15, 15, ACCENT), 5.5), prefix + "选中时")
screen((40, 40), tile(40, 40, ACCENT, leaf(40, 40, WHITE)), "icon_corvil")
screen((20, 20), lines(20, 20, GREY), "icon_list")
screen((160, 120), [(PALE, rounded(0, 0, 160, 120, 10))] + [(LIGHT, s) for _, s in leaf(160, 100, LIGHT)] + circled_plus(160, 230, ACCENT, 2)[:0]
       + [(ACCENT, disc(112, 84, 16)), (WHITE, plus(112, 84, 8, 3))], "no_record", samples=2)
screen((30, 30), round_button(30, 30, (0, 0, 0, 110), WHITE, play(30, 30, WHITE, 7)), "play.png")
screen((30, 30), round_button(30, 30, (0, 0, 0, 110), WHITE, rect(10, 10, 20, 20)), "stop.png")
for height in (480, 568):
    screen((320, height), banner(320, height, (250, 140, 100, 255), (236, 96, 60, 255), [(WHITE, s) for _, s in leaf(320, height * 0.9, WHITE)]),
           "launchImageView-%d" % height, scale=1, samples=1)

# Avatars and pictures still to arrive.
# The child's stand-in lies under white names on the star tiles, so its
# figure is a deeper blue than its ground, never white.
screen((60, 60), avatar(60, 60, (190, 214, 232, 255), (150, 182, 212, 255)), "child_header_default")
screen((60, 60), avatar(60, 60), "parent_default_header@2x", "头像.png")
screen((25, 25), avatar(25, 25, ACCENT_PALE), "teacher_header_logo")
screen((60, 60), [(ACCENT_PALE, full), (ACCENT, plus(30, 30, 12, 3))], "添加妈妈时")
screen((44, 44), [(ACCENT, disc(22, 22, 21))] + [(WHITE, s) for _, s in refresh_arrow(44, 44, WHITE, 3)], "babyShowRefreshBtn")
screen((100, 100), photo(100, 100), "placeholder", "default_img.png", "family_record_placeholder.png")


def empty_box(w, h):
    # An open box with nothing in it under a magnifier that found nothing:
    # an empty list. Grey strokes on a pale disc, the lens in the accent, so
    # it is seen on a white list and on a grouped one.
    s = min(w, h)
    box = [(w * 0.24, h * 0.5), (w * 0.24, h * 0.78), (w * 0.7, h * 0.78), (w * 0.7, h * 0.5)]
    rim = [(w * 0.24, h * 0.5), (w * 0.7, h * 0.5)]
    flaps = union(stroke([(w * 0.24, h * 0.5), (w * 0.14, h * 0.4)], 3.2), stroke([(w * 0.7, h * 0.5), (w * 0.8, h * 0.4)], 3.2))
    lens = union(ring(w * 0.64, h * 0.34, s * 0.12, 3.4), stroke([(w * 0.72, h * 0.43), (w * 0.82, h * 0.53)], 4.4))
    return [(PALE, disc(w / 2, h / 2, s * 0.46)),
            (GREY, union(stroke(box, 3.2), stroke(rim, 3.2), flaps)),
            (ACCENT, lens)]


screen((150, 150), empty_box(150, 150), "no_data_error_new", samples=2)
screen((100, 100), photo(100, 100, ACCENT_PALE, (246, 180, 160, 255)), "园区实景")
screen((100, 100), photo(100, 100, (220, 232, 246, 255), (170, 196, 226, 255)), "幼师风采")
screen((100, 100), photo(100, 100, (226, 242, 214, 255), (170, 210, 140, 255)), "招生简章")
screen((96, 78), tile(96, 78, ACCENT, leaf(96, 78, WHITE)), "about_us.png")
screen((60, 60), tile(60, 60, ACCENT, [(WHITE, polygon(star_points(30, 31, 18)))]), "discover_new.jpg", scale=1)
screen((40, 40), tile(40, 40, ACCENT, speech(40, 40, WHITE, filled=True)), "discover_2")
screen((30, 30), tile(30, 30, GREEN, [(WHITE, s) for _, s in calendar(30, 30, WHITE)]), "班级考勤")
screen((30, 30), tile(30, 30, ACCENT, leaf(30, 30, WHITE)), "发成长记")
screen((30, 30), tile(30, 30, SKY, book(30, 30, WHITE)), "book_header_cover")
screen((25, 25), school(25, 25, ACCENT), "kindergarten_title")
screen((25, 25), [(ACCENT, person(12.5, 13, 20))], "record_title")
screen((25, 25), people(25, 25, ACCENT), "family_title")
screen((25, 25), [(ACCENT, polygon(star_points(12.5, 13, 11)))], "interest_title")
screen((21, 20), school(21, 20, ACCENT), "JoinSchoolGuide_title")
screen((22, 48), [(ACCENT, union(rect(10, 4, 12, 34), polygon([(4, 32), (11, 44), (18, 32)])))], "JoinSchoolGuide_middle")
screen((60, 60), [(GREY, s) for _, s in refresh_arrow(60, 60, GREY, 3)], "MyWebViewController.bundle/WebView_LoadFail_Refresh_Icon")
screen((30, 30), numbered(30, 30, ACCENT, 1), "Qcode_Prompt_for_title1")
screen((30, 30), numbered(30, 30, ACCENT, 2), "Qcode_Prompt_for_title2")
screen((145, 80), steps_picture(145, 80, ACCENT), "Qcode_Prompt_for_action")
screen((37, 37), [(WHITE, check(18.5, 19.5, 24, 3.2))], "success.png")
screen((37, 37), [(WHITE, cross(18.5, 18.5, 9, 3.2))], "error.png")
screen((200, 200), [(WHITE, union(stroke([(2, 30), (2, 2), (30, 2)], 3), stroke([(170, 2), (198, 2), (198, 30)], 3),
                                  stroke([(2, 170), (2, 198), (30, 198)], 3), stroke([(170, 198), (198, 198), (198, 170)], 3)))], "qrcodeArea.png")
screen((240, 150), [((0, 0, 0, 150), rounded(0, 0, 240, 150, 10))] + chevron(240, 150, "left", WHITE, 4) + [(WHITE, disc(120, 75, 10))], "babyShowDetail_ guide prompt")

# Banners: dark enough that a white name on them reads.
screen((320, 175), banner(320, 175, (56, 98, 120, 255), (34, 62, 84, 255)), "profile_bg.jpg", scale=1, samples=2)
screen((320, 100), banner(320, 100, (150, 84, 52, 255), (110, 58, 36, 255)), "pictureBookBg.jpg", scale=1, samples=2)
screen((320, 80), banner(320, 80, (236, 104, 62, 255), (196, 72, 40, 255),
                         [(WHITE, union(stroke([(160, 28), (136, 22), (136, 58), (160, 64), (184, 58), (184, 22), (160, 28)], 2.5), stroke([(160, 28), (160, 64)], 2.5)))]),
       "book_borrow_header_banner.jpg", scale=1, samples=2)
screen((320, 100), banner(320, 100, (84, 150, 96, 255), (52, 110, 66, 255)), "child_bg_small.jpg", scale=1, samples=2)
screen((320, 120), banner(320, 120, (70, 140, 150, 255), (42, 100, 112, 255), [(WHITE, s) for _, s in calendar(40, 40, WHITE)]), "BabyScheduleBanner_eidt.jpg", scale=1, samples=2)
screen((320, 160), photo(320, 160), "banner_plaveholder.jpg", scale=1, samples=2)
screen((320, 160), banner(320, 160, (92, 120, 160, 255), (60, 84, 120, 255)), "topic_header_bg", samples=2)
screen((121, 110), [(LIGHT, rounded(6, 0, 121, 104, 4)), (PALE, rounded(0, 6, 115, 110, 4))] + photo(121, 110, (0, 0, 0, 0))[1:], "school_album_bg", samples=2)
screen((160, 150), [(LIGHT, s) for _, s in leaf(160, 150, LIGHT)], "bg_table_header", samples=2)
screen((310, 80), [(ACCENT_PALE, rounded(0, 0, 310, 80, 8))] + [(ACCENT, s) for _, s in people(310, 80, ACCENT)], "register_family_bottom", samples=2)
screen((280, 160), [(ACCENT_PALE, rounded(0, 0, 280, 160, 10))] + school(280, 160, ACCENT), "JoinSchoolGuide_top", samples=2)
screen((280, 160), [(ACCENT_PALE, rounded(0, 0, 280, 160, 10))] + people(280, 160, ACCENT), "JoinSchoolGuide_bottom", samples=2)
screen((260, 150), steps_picture(260, 150, ACCENT), "Qcode_Prompt_for_steps1.jpg", scale=1, samples=2)
screen((260, 150), steps_picture(260, 150, GREEN), "Qcode_Prompt_for_steps2.jpg", scale=1, samples=2)

# The class-group menu's rows, by menu number.
MENU_ICONS = {
    1: (GREEN, people(45, 45, WHITE)), 2: (ACCENT, lines(45, 45, WHITE, 3)), 3: (SKY, book(45, 45, WHITE, 2.5)),
    4: ((128, 112, 214, 255), calendar(45, 45, WHITE, 2.5)), 5: (YELLOW, [(WHITE, within(disc(22.5, 20, 13), lambda x, y: y > 21))]),
    6: ((86, 164, 220, 255), photo_frame(45, 45, WHITE, 2.5)), 8: ((72, 184, 164, 255), speech(45, 45, WHITE, filled=True)),
    9: ((238, 146, 58, 255), [(WHITE, person(22.5, 23, 34))]), 10: (GREEN, clock(45, 45, WHITE, 2.5)),
    11: (SKY, people(45, 45, WHITE)), 12: (ACCENT, book(45, 45, WHITE, 2.5)),
}
for number, (ground, glyph) in MENU_ICONS.items():
    screen((45, 45), tile(45, 45, ground, [(WHITE, shape) for _, shape in glyph]), "group_menu_%d@2x" % number)

# The welcome pages, the first run's and an upgrade's, for the short and the tall screen.
WELCOME = [((250, 140, 100, 255), (236, 96, 60, 255), leaf), ((120, 190, 130, 255), (70, 150, 90, 255), people),
           ((110, 160, 220, 255), (70, 110, 190, 255), book)]
for prefix, count in (("index_welcome_", 3), ("index_welcome_upgrade_", 2)):
    for tall in (False, True):
        height = 568 if tall else 480
        for n in range(1, count + 1):
            top, bottom, motif = WELCOME[n - 1]
            glyph = [(WHITE, shape) for _, shape in motif(320, height * 0.6, WHITE)]
            screen((320, height), banner(320, height, top, bottom, glyph),
                   "%s%simg%d.jpg" % (prefix, "1136_" if tall else "", n), scale=1, samples=1)


def file_name(name, scale):
    """The file a name finds: a ".jpg" name its own file at scale 1 (PNG
    inside: the decoder reads the form from the first bytes), a name given
    as ".png" or ending in "@2x" the double-size PNG of its stem."""
    if scale == 1:
        return name
    if name.endswith("@2x.png"):
        return name
    if name.endswith(".png"):
        return name[:-4] + "@2x.png"
    if name.endswith("@2x"):
        return name + ".png"
    return name + "@2x.png"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_glyph_pictures.py RESOURCES_FOLDER [NAME]")
    pictures = {name: (size, layers, SCALE, SAMPLES) for name, (size, layers) in PICTURES.items()}
    pictures.update(SCREENS)
    for name, (size, layers, scale, samples) in pictures.items():
        if len(sys.argv) == 3 and name != sys.argv[2]:
            continue
        path = os.path.join(sys.argv[1], file_name(name, scale))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(png(*draw(size, layers, scale, samples)))


if __name__ == "__main__":
    main()
