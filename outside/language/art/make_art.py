#!/usr/bin/env python3
"""Draws the language module's icons and bitmaps.

Each picture is a stack of simple shapes in unit coordinates (0..1, y down),
rasterised with 4 x 4 supersampling so edges come out smooth at 16 and 32
pixels. The results are committed beside this script; run it again only when a
picture changes:  python3 make_art.py  (writes into its own folder).
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # subsamples per pixel edge


# ---- shapes: each is a predicate over a point in unit coordinates ----

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, start=0.0, end=360.0):
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r0 * r0 <= d2 <= r1 * r1):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y):
                if x < xa + (y - ya) * (xb - xa) / (yb - ya):
                    result = not result
        return result
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# ---- colours (r, g, b) ----
BLUE = (38, 94, 176)
LIGHT_BLUE = (120, 170, 230)
WHITE = (255, 255, 255)
GREEN = (46, 150, 60)
RED = (200, 40, 40)
YELLOW = (238, 190, 60)
DARK_YELLOW = (180, 130, 30)
GREY = (110, 110, 120)
LIGHT_GREY = (215, 218, 224)
DARK = (40, 44, 52)
SKIN = (235, 190, 150)

SHIELD = polygon([(0.5, 0.06), (0.88, 0.2), (0.84, 0.56), (0.5, 0.94), (0.16, 0.56), (0.12, 0.2)])
CHECK = union(segment(0.3, 0.5, 0.45, 0.66, 0.11), segment(0.45, 0.66, 0.72, 0.32, 0.11))
CROSS = union(segment(0.22, 0.22, 0.78, 0.78, 0.16), segment(0.78, 0.22, 0.22, 0.78, 0.16))
PLUS = union(rect(0.42, 0.18, 0.58, 0.82), rect(0.18, 0.42, 0.82, 0.58))


def person(cx, top, scale):
    return [
        (circle(cx, top + 0.14 * scale, 0.12 * scale), SKIN),
        (polygon([(cx - 0.22 * scale, top + 0.62 * scale), (cx - 0.16 * scale, top + 0.32 * scale),
                  (cx + 0.16 * scale, top + 0.32 * scale), (cx + 0.22 * scale, top + 0.62 * scale)]), BLUE),
    ]


def monitor(x0, y0, x1, y1):
    w, h = x1 - x0, y1 - y0
    return [
        (rect(x0, y0, x1, y0 + 0.72 * h), DARK),
        (rect(x0 + 0.08 * w, y0 + 0.1 * h, x1 - 0.08 * w, y0 + 0.62 * h), LIGHT_BLUE),
        (rect(x0 + 0.42 * w, y0 + 0.72 * h, x0 + 0.58 * w, y0 + 0.86 * h), GREY),
        (rect(x0 + 0.2 * w, y0 + 0.86 * h, x1 - 0.2 * w, y1), GREY),
    ]


FOLDER = [
    (polygon([(0.06, 0.22), (0.4, 0.22), (0.48, 0.32), (0.94, 0.32), (0.94, 0.84), (0.06, 0.84)]), DARK_YELLOW),
    (rect(0.06, 0.38, 0.94, 0.84), YELLOW),
]

PAGE = [
    (rect(0.2, 0.1, 0.8, 0.9), GREY),
    (rect(0.24, 0.14, 0.76, 0.86), WHITE),
]


def shifted(layers, dx, dy, s=1.0):
    return [(lambda x, y, f=f: f((x - dx) / s, (y - dy) / s), c) for f, c in layers]


PICTURES = {
    # The console itself: a shield with a check mark.
    "app": [(SHIELD, BLUE), (CHECK, WHITE)],
    # The frame's image list: a small shield, then a computer.
    "frame_first": [(SHIELD, GREEN), (CHECK, WHITE)],
    "frame_second": monitor(0.1, 0.14, 0.9, 0.9),
    # Group Manager toolbar.
    "gm_new": [(circle(0.5, 0.5, 0.4), GREEN), (PLUS, WHITE)],
    "gm_move_to": [(polygon([(0.1, 0.38), (0.55, 0.38), (0.55, 0.16), (0.92, 0.5),
                             (0.55, 0.84), (0.55, 0.62), (0.1, 0.62)]), BLUE)],
    "gm_set_default": [(circle(0.5, 0.5, 0.4), YELLOW), (CHECK, DARK)],
    "gm_delete": [(CROSS, RED)],
    "gm_duplicate": shifted(PAGE, -0.12, -0.08, 0.85) + shifted(PAGE, 0.14, 0.12, 0.85),
    # Computer Manager toolbars.
    "cm_refresh": [(ring(0.5, 0.5, 0.22, 0.36, 40, 320), GREEN),
                   (polygon([(0.62, 0.1), (0.9, 0.32), (0.58, 0.44)]), GREEN)],
    "cm_delete": [(CROSS, RED)],
    "cm_assign": monitor(0.06, 0.1, 0.74, 0.78) + [(polygon([(0.56, 0.5), (0.96, 0.72), (0.56, 0.94)]), GREEN)],
    "cm_create": [(rect(0.16, 0.12, 0.84, 0.88), GREY), (rect(0.2, 0.16, 0.8, 0.84), WHITE),
                  (shifted([(PLUS, GREEN)], 0.2, 0.2, 0.6)[0])],
}

# Bitmap 110: the Group Manager's tree images, in index order.
TREE_IMAGES = [
    person(0.5, 0.12, 1.2),                                                   # 0 user
    FOLDER + shifted(person(0.5, 0.1, 1.0), 0.12, 0.28, 0.6),                 # 1 Users folder / network group
    [(circle(0.5, 0.5, 0.42), BLUE), (ring(0.5, 0.5, 0.0, 0.3), LIGHT_BLUE),
     (rect(0.1, 0.46, 0.9, 0.54), BLUE), (rect(0.46, 0.1, 0.54, 0.9), BLUE)],  # 2 groups root
    shifted(person(0.5, 0.1, 1.0), -0.18, 0.0, 0.9) +
    shifted(person(0.5, 0.1, 1.0), 0.2, 0.12, 0.9),                           # 3 group
    monitor(0.1, 0.12, 0.9, 0.9),                                             # 4 computer
    FOLDER + shifted(monitor(0.1, 0.12, 0.9, 0.9), 0.2, 0.34, 0.55),          # 5 Computers folder
    [(rect(0.18, 0.1, 0.82, 0.9), BLUE), (rect(0.26, 0.1, 0.32, 0.9), LIGHT_BLUE),
     (rect(0.42, 0.26, 0.72, 0.34), WHITE)],                                  # 6 directory root
    FOLDER,                                                                   # 7 container
    [(rect(0.22, 0.08, 0.78, 0.92), DARK), (rect(0.3, 0.18, 0.7, 0.26), LIGHT_BLUE),
     (rect(0.3, 0.36, 0.7, 0.44), LIGHT_BLUE), (circle(0.5, 0.74, 0.06), GREEN)],  # 8 computer-list root
]


def render(layers, size):
    """Returns rows (top first) of (r, g, b, a) tuples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / size
                    y = (py + (sy + 0.5) / SS) / size
                    colour = None
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            n = SS * SS
            if a:
                row.append((int(r / a), int(g / a), int(b / a), int(255 * a / n)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def premultiplied_bgra(rows):
    """Bottom-up 32-bit pixel bytes; colour premultiplied so blends stay clean."""
    out = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            out += bytes((b * a // 255, g * a // 255, r * a // 255, a))
    return bytes(out)


def icon_image(layers, size):
    rows = render(layers, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def write_icon(name, layers):
    images = [icon_image(layers, size) for size in (16, 32)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((16, 32), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(os.path.join(HERE, name + ".ico"), "wb") as f:
        f.write(out)


def write_bmp(name, width, height, bits, pixel_bytes, palette=b""):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixel_bytes), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixel_bytes), 0, 0, offset)
    with open(os.path.join(HERE, name + ".bmp"), "wb") as f:
        f.write(head + info + palette + pixel_bytes)


def write_tree_strip():
    strip = [[] for _ in range(16)]
    for layers in TREE_IMAGES:
        rows = render(layers, 16)
        for y in range(16):
            strip[y].extend(rows[y])
    write_bmp("tree", 16 * len(TREE_IMAGES), 16, 32, premultiplied_bgra(strip))


def write_shield_bitmap():
    # A palette bitmap whose first pixel is the background, so that loading it
    # with LR_LOADTRANSPARENT turns the background into the menu's colour.
    palette_colours = [(255, 0, 255), BLUE, WHITE, (255, 200, 40)]
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in palette_colours)
    palette += bytes(4 * (16 - len(palette_colours)))
    shield = polygon([(0.5, 0.06), (0.9, 0.2), (0.86, 0.56), (0.5, 0.96), (0.14, 0.56), (0.1, 0.2)])
    left = polygon([(0.5, 0.06), (0.5, 0.96), (0.14, 0.56), (0.1, 0.2)])
    size = 16
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = (px + 0.5) / size, (py + 0.5) / size
            if not shield(x, y):
                row.append(0)
            elif left(x, y):
                row.append(1)
            else:
                row.append(3)
        rows.append(row)
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for x in range(0, size, 2):
            line.append((row[x] << 4) | row[x + 1])
        line += bytes((-len(line)) % 4)
        pixels += line
    write_bmp("shield", size, size, 4, bytes(pixels), palette)


def main():
    for name, layers in PICTURES.items():
        write_icon(name, layers)
    write_tree_strip()
    write_shield_bitmap()


if __name__ == "__main__":
    main()
