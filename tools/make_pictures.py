#!/usr/bin/python3
"""Makes the show's eight pictures as BMP files named by resource id.

    /usr/bin/python3 tools/make_pictures.py [--png DIR]

Writes assets/105.bmp ... assets/116.bmp into the project's assets folder:
24-bit, uncompressed, bottom-up bitmaps (54-byte header, no colour table,
rows blue-green-red padded to 4 bytes). With --png it also writes viewing
copies into DIR. Every random choice comes from a fixed seed, so two runs
give the same bytes. Needs numpy, PIL and Debian's fonts-dejavu-core.
"""

import argparse
import math
import os
import struct
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SERIF_BOLD = os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf")
SERIF = os.path.join(FONT_DIR, "DejaVuSerif.ttf")
SANS_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
SANS = os.path.join(FONT_DIR, "DejaVuSans.ttf")
MONO = os.path.join(FONT_DIR, "DejaVuSansMono.ttf")

# Collage statistics, as checked by tests/pictures_test.cpp. A pixel is near
# black when its largest channel is below 32, and bright when its luma
# (0.299 R + 0.587 G + 0.114 B, 0..255) is 170 or more: at the 1.5x overlay
# brightness such a pixel shows at full intensity.
NEAR_BLACK_MAX_CHANNEL = 32
BRIGHT_LUMA = 170
LUMA = np.array([0.299, 0.587, 0.114])

# Targets: mean (R, G, B), near-black share, bright share (None: kept at 0).
# The tone fit lands on them; the test allows 4 levels of 255 on each mean
# channel and 3 points on each share (1 point on collage B's bright share).
COLLAGE_A_TARGET = ((81, 76, 58), 0.45, 0.13)
COLLAGE_B_TARGET = ((75, 47, 20), 0.45, None)


# --- file format ------------------------------------------------------------

def write_bmp(path, rgb):
    """rgb: uint8 array (height, width, 3), first row = top of the picture."""
    height, width, _ = rgb.shape
    row_bytes = (width * 3 + 3) // 4 * 4
    image_size = row_bytes * height
    file_header = struct.pack("<2sIHHI", b"BM", 54 + image_size, 0, 0, 54)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0,
                              image_size, 2835, 2835, 0, 0)
    rows = bytearray()
    padding = bytes(row_bytes - width * 3)
    for y in range(height - 1, -1, -1):  # bottom-up: last row first
        rows += rgb[y, :, ::-1].tobytes() + padding
    with open(path, "wb") as out:
        out.write(file_header + info_header + rows)


def to_bytes(picture):
    """Float picture 0..1 (grey or RGB) to an 8-bit RGB array."""
    picture = np.clip(np.round(picture * 255.0), 0, 255).astype(np.uint8)
    if picture.ndim == 2:
        picture = np.repeat(picture[:, :, None], 3, axis=2)
    return picture


# --- small image tools --------------------------------------------------------

def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def box_blur(a, radius):
    """Three passes of a box blur of the given radius (pixels): near Gaussian."""
    if radius < 1:
        return a
    for _ in range(3):
        for axis in (0, 1):
            pad = [(0, 0), (0, 0)]
            pad[axis] = (radius + 1, radius)
            c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis)
            n = a.shape[axis]
            lo = np.take(c, np.arange(n), axis=axis)
            hi = np.take(c, np.arange(n) + 2 * radius + 1, axis=axis)
            a = (hi - lo) / (2 * radius + 1)
    return a


def resize(a, width, height):
    return np.asarray(Image.fromarray(a.astype(np.float32), "F")
                      .resize((width, height), Image.BICUBIC))


def value_noise(rng, height, width, cell):
    """Smooth random field, one random value per cell of cell x cell pixels."""
    gy, gx = height // cell + 4, width // cell + 4
    big = resize(rng.random((gy, gx)), gx * cell, gy * cell)
    return big[cell:cell + height, cell:cell + width]


def fbm(rng, height, width, cell, octaves=5, gain=0.5):
    """Fractal noise scaled to 0..1: octaves of value noise, each half the
    cell size and `gain` times the amplitude of the one before."""
    total = np.zeros((height, width))
    amplitude = 1.0
    for _ in range(octaves):
        total += amplitude * value_noise(rng, height, width, max(cell, 1))
        amplitude *= gain
        cell //= 2
    total -= total.min()
    return total / max(total.max(), 1e-9)


def grid(height, width):
    """Pixel-centre coordinates: y down, x right, both in pixels."""
    return np.mgrid[0:height, 0:width].astype(np.float64) + 0.5


def disc(height, width, cx, cy, radius, soft=1.0):
    """Anti-aliased filled circle: 1 inside, 0 outside, ramp `soft` px wide."""
    y, x = grid(height, width)
    d = np.hypot(x - cx, y - cy)
    return np.clip((radius - d) / soft + 0.5, 0.0, 1.0)


def text_ink(text, font_path, size):
    """The text's ink at font size `size` (px), cropped to its bounding box,
    as coverage 0..1."""
    font = ImageFont.truetype(font_path, size)
    left, top, right, bottom = font.getbbox(text)
    canvas = Image.new("L", (right + size, bottom + size), 0)
    ImageDraw.Draw(canvas).text((size // 2, size // 2), text, fill=255, font=font)
    box = canvas.getbbox()
    return np.asarray(canvas.crop(box), dtype=np.float64) / 255.0


def fit_ink(text, font_path, width, height):
    """Text stretched so that its ink box is exactly width x height pixels.
    Drawn at 8x the size and area-averaged down, which anti-aliases."""
    ink = text_ink(text, font_path, height * 8 * 4 // 3)
    img = Image.fromarray((ink * 255).astype(np.uint8), "L")
    return np.asarray(img.resize((width, height), Image.BOX), dtype=np.float64) / 255.0


def stamp_text(layer, text, font_path, size, x, y, value=1.0, angle=0.0):
    """Writes text at natural proportions onto a grey layer, top-left of the
    ink at (x, y), optionally turned by angle degrees; returns the layer."""
    ink = text_ink(text, font_path, size * 4)
    img = Image.fromarray((ink * 255).astype(np.uint8), "L")
    img = img.resize((max(1, ink.shape[1] // 4), max(1, ink.shape[0] // 4)), Image.BOX)
    if angle:
        img = img.rotate(angle, resample=Image.BICUBIC, expand=True)
    cover = np.asarray(img, dtype=np.float64) / 255.0
    paste_cover(layer, cover, x, y, value)
    return layer


def paste_cover(layer, cover, x, y, value):
    """Mixes `value` into layer where cover says, clipped to the layer."""
    h, w = cover.shape
    y0, x0 = max(y, 0), max(x, 0)
    y1, x1 = min(y + h, layer.shape[0]), min(x + w, layer.shape[1])
    if y1 <= y0 or x1 <= x0:
        return
    c = cover[y0 - y:y1 - y, x0 - x:x1 - x]
    region = layer[y0:y1, x0:x1]
    if layer.ndim == 3:
        c = c[:, :, None]
    layer[y0:y1, x0:x1] = region * (1.0 - c) + np.asarray(value) * c


# --- 105: checkerboard ----------------------------------------------------------

def checkerboard():
    """Cells of 3 x 3 pixels from the top-left pixel, which is white: a pixel
    is white when col // 3 + row_from_top // 3 is even. 512 = 170 * 3 + 2, so
    the last cells are 2 pixels wide."""
    rows, cols = np.mgrid[0:512, 0:512]
    white = (cols // 3 + rows // 3) % 2 == 0
    return white.astype(np.float64)


# --- 106: ring sprite ---------------------------------------------------------

RING_CENTRE = (256.0, 256.0)  # the middle of a 512 image, between pixels
DISC_RADIUS = 140.0
RING_INNER = 178.0
RING_OUTER = 219.0
RING_EDGE = 2.0  # width of the anti-aliased ramp at each edge (px)


def ring_sprite():
    """A white disc inside a white ring on black, edges ramped over 2 px."""
    y, x = grid(512, 512)
    d = np.hypot(x - RING_CENTRE[0], y - RING_CENTRE[1])

    def inside(radius):  # 1 well inside radius, 0 well outside
        return np.clip((radius - d) / RING_EDGE + 0.5, 0.0, 1.0)

    disc_part = inside(DISC_RADIUS)
    ring_part = inside(RING_OUTER) - inside(RING_INNER)
    return disc_part + ring_part


# --- 113: title card -------------------------------------------------------------

# Bands of the lettering: (first row, last row, first column, last column),
# rows counted from the top, all inclusive.
TITLE_MAIN = ("AMBRELUNE", SERIF_BOLD, (221, 269, 7, 504))
TITLE_SUB = ("NOCTURNE", SANS, (271, 295, 325, 503))


def title_card():
    """White lettering on black: the show's name across the middle and a
    smaller line under its right end, each stretched to fill its band."""
    card = np.zeros((512, 512))
    for text, font, (top, bottom, left, right) in (TITLE_MAIN, TITLE_SUB):
        card[top:bottom + 1, left:right + 1] = fit_ink(
            text, font, right - left + 1, bottom - top + 1)
    return card


# --- 109, 110, 111: placeholders --------------------------------------------------

def placeholder(digit, seed):
    """A large white digit with a soft shadow on a ground of drifting hues."""
    rng = np.random.default_rng(seed)
    y, x = grid(512, 512)
    swirl = fbm(rng, 512, 512, 128, octaves=3)
    hue = ((x + y) / 1400.0 + 0.6 * swirl + seed * 0.13) % 1.0
    tiles = ((x // 64 + y // 64) % 2) * 0.12
    sat = 0.65 + 0.25 * fbm(rng, 512, 512, 64, octaves=2)
    val = 0.55 + 0.3 * swirl + tiles
    hsv = np.stack([hue, np.clip(sat, 0, 1), np.clip(val, 0, 1)], axis=2)
    ground = np.asarray(Image.fromarray((hsv * 255).astype(np.uint8), "HSV")
                        .convert("RGB"), dtype=np.float64) / 255.0

    glyph = np.zeros((512, 512))
    ink = fit_ink(str(digit), SANS_BOLD, 250, 360)
    glyph[76:436, 131:381] = ink
    shadow = box_blur(np.roll(glyph, (10, 10), axis=(0, 1)), 6)
    ground *= (1.0 - 0.6 * shadow)[:, :, None]
    return ground * (1.0 - glyph[:, :, None]) + glyph[:, :, None]


# --- collages: the photographs -----------------------------------------------------
#
# Every subject is a grey photograph (0..1, shape (h, w)); the collage tints,
# frames and places them, adds grain and vignetting, and then one tone curve
# brings the whole picture to its target statistics.

def subject_hills(rng, h, w):
    """Rolling hills under a hazy sky, the sun low on the right."""
    y, x = grid(h, w)
    horizon = 0.55 * h
    sky = 0.35 + 0.55 * smoothstep(0.0, horizon, y) ** 1.5
    sun = np.exp(-(((x - 0.72 * w) ** 2 + (y - 0.38 * h) ** 2) / (0.012 * w * w)))
    clouds = fbm(rng, h, w // 3 + 1, 24, octaves=4)
    clouds = resize(clouds, w, h)
    sky = np.clip(sky + 0.45 * sun + 0.25 * (clouds - 0.5) * (1 - sun), 0, 1)
    photo = sky
    ridge_noise = fbm(rng, 8, w, 64, octaves=5)
    tones = (0.62, 0.46, 0.30, 0.12)
    for k, tone in enumerate(tones):
        line = ridge_noise[k * 2] - 0.5
        base = horizon - 0.14 * h + k * 0.12 * h
        ridge = base + line * (0.10 + 0.06 * k) * h
        cover = np.clip(y - ridge[None, :] + 0.5, 0.0, 1.0)
        texture = 1.0 + 0.25 * (fbm(rng, h, w, 12 + 8 * k, octaves=3) - 0.5)
        photo = photo * (1 - cover) + cover * tone * texture
    return photo


def subject_moon(rng, h, w):
    """A full moon with its seas and a halo, a bare branch across a corner."""
    y, x = grid(h, w)
    cx, cy, r = 0.56 * w, 0.42 * h, 0.30 * min(w, h)
    d = np.hypot(x - cx, y - cy) / r
    sky = 0.04 + 0.06 * (y / h)
    stars = (rng.random((h, w)) > 0.9975) * rng.random((h, w)) * 0.8
    sky = sky + box_blur(stars, 1) * 3.0
    seas = fbm(rng, h, w, int(r * 0.7), octaves=4)
    limb = np.sqrt(np.clip(1 - d * d, 0, 1)) ** 0.35
    face = (0.98 - 0.35 * smoothstep(0.45, 0.75, seas)) * (0.7 + 0.3 * limb)
    inside = np.clip((1 - d) * r / 1.2 + 0.5, 0, 1)
    halo = 0.35 * np.exp(-np.clip(d - 1, 0, None) * 5.0)
    photo = sky + halo * (1 - inside)
    photo = photo * (1 - inside) + face * inside

    branch = Image.new("L", (w * 4, h * 4), 0)
    draw = ImageDraw.Draw(branch)

    def grow(px, py, angle, length, width, depth):
        if depth == 0 or length < 8:
            return
        nx = px + math.cos(angle) * length
        ny = py + math.sin(angle) * length
        draw.line([(px, py), (nx, ny)], fill=255, width=max(int(width), 2))
        grow(nx, ny, angle + rng.uniform(-0.5, -0.15), length * 0.72, width * 0.7, depth - 1)
        grow(nx, ny, angle + rng.uniform(0.1, 0.45), length * 0.65, width * 0.65, depth - 1)

    grow(0, h * 4 * 0.86, -0.35, w * 4 * 0.28, 26, 7)
    twig = np.asarray(branch.resize((w, h), Image.BOX), dtype=np.float64) / 255.0
    return photo * (1 - twig) + 0.02 * twig


def subject_city(rng, h, w):
    """A city skyline at dusk, a few windows lit, over water that mirrors it
    in broken streaks."""
    y, x = grid(h, w)
    horizon = int(0.64 * h)
    upper = 0.2 + 0.55 * smoothstep(0.0, horizon, y[:horizon]) ** 1.6
    upper += 0.3 * np.exp(-((y[:horizon] - horizon) / (0.12 * h)) ** 2)
    heights = np.zeros(w)
    windows = np.zeros((horizon, w))
    px = 0
    while px < w:
        bw = int(rng.integers(9, 30))
        bh = rng.uniform(0.12, 0.6) * horizon
        heights[px:px + bw] = bh
        if rng.random() < 0.2:  # a mast on the roof
            mid = px + bw // 2
            heights[mid:mid + 1] = bh + rng.uniform(8, 22)
        top = int(horizon - bh) + 4
        for wy in range(top, horizon - 3, 5):
            for wx in range(px + 3, min(px + bw - 3, w), 5):
                if rng.random() < 0.18:
                    windows[wy:wy + 2, wx:wx + 2] = rng.uniform(0.3, 0.7)
        px += bw
    cover = np.clip(y[:horizon] - (horizon - heights[None, :]) + 0.5, 0, 1)
    upper = upper * (1 - cover) + cover * (0.04 + windows)
    ripple = resize(fbm(rng, h - horizon, w // 8 + 1, 3, octaves=3), w, h - horizon)
    shift = ((ripple - 0.5) * 14).astype(int)
    cols = np.clip(np.arange(w)[None, :] + shift, 0, w - 1)
    mirrored = np.take_along_axis(upper[::-1][: h - horizon], cols, axis=1)
    streaks = 0.8 + 0.4 * (ripple - 0.5)
    lower = np.clip(mirrored * 0.6 * streaks, 0, 1)
    return np.vstack([upper, lower])


def subject_sea(rng, h, w):
    """Open sea at sunset: the sun on the horizon, a glittering path to the
    viewer, a small boat against the light."""
    y, x = grid(h, w)
    horizon = 0.42 * h
    sx = 0.4 * w
    sky = 0.3 + 0.6 * smoothstep(0, horizon, y) ** 1.8
    sun = disc(h, w, sx, horizon - 0.03 * h, 0.07 * h) * 0.35
    glow = np.exp(-((x - sx) ** 2 + (y - horizon) ** 2) / (0.02 * w * w)) * 0.3
    waves = fbm(rng, h, w // 6 + 1, 4, octaves=3)
    waves = resize(waves, w, h)
    depth = np.clip((y - horizon) / (h - horizon), 0, 1)
    path = np.exp(-((x - sx) / (0.03 * w + 0.35 * w * depth)) ** 2)
    sparkle = (waves > 0.62) * path
    sea = 0.18 + 0.2 * waves * (1 - 0.5 * depth) + 0.7 * sparkle
    photo = np.where(y < horizon, np.clip(sky + sun + glow, 0, 1), sea)
    boat = Image.new("L", (w * 4, h * 4), 0)
    draw = ImageDraw.Draw(boat)
    bx, by = 0.68 * w * 4, (horizon + 0.2 * h) * 4
    draw.polygon([(bx - 60, by), (bx + 70, by), (bx + 50, by + 18), (bx - 45, by + 18)], fill=255)
    draw.polygon([(bx, by - 6), (bx, by - 120), (bx + 55, by - 6)], fill=255)
    draw.line([(bx, by), (bx, by - 125)], fill=255, width=4)
    boat = np.asarray(boat.resize((w, h), Image.BOX), dtype=np.float64) / 255.0
    return photo * (1 - boat) + 0.03 * boat


def subject_bokeh(rng, h, w, count=26):
    """Street lights out of focus: soft discs with brighter rims over the
    dim glow of the street."""
    y, x = grid(h, w)
    photo = 0.05 + 0.2 * fbm(rng, h, w, 48, octaves=2) * (y / h)
    for _ in range(count):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(0.04, 0.16) * min(w, h)
        d = np.hypot(x - cx, y - cy) / r
        body = np.clip((1 - d) * r / 1.5 + 0.5, 0, 1)
        rim = np.exp(-((d - 0.93) / 0.06) ** 2) * body
        photo = photo + rng.uniform(0.12, 0.4) * (body * 0.7 + rim * 0.6)
    return np.clip(photo, 0, 1)


def subject_forest(rng, h, w):
    """Pine trunks standing in fog, paler with distance."""
    y, x = grid(h, w)
    photo = 0.85 - 0.25 * (y / h)
    for layer, (count, tone) in enumerate(((10, 0.62), (6, 0.45), (4, 0.26), (2, 0.08))):
        for _ in range(count):
            tx = rng.uniform(-10, w + 10)
            tw = rng.uniform(1.5, 3) * (layer + 1)
            lean = rng.uniform(-0.04, 0.04)
            edge = np.abs(x - (tx + lean * (h - y))) - tw / 2
            cover = np.clip(0.5 - edge, 0, 1)
            photo = photo * (1 - cover) + tone * cover
    ground = smoothstep(0.82 * h, 0.95 * h, y)
    litter = 0.1 + 0.15 * fbm(rng, h, w, 6, octaves=3)
    return photo * (1 - ground) + litter * ground


def subject_dunes(rng, h, w):
    """Sand dunes under a low sun from the left: lit windward slopes, shaded
    lee sides, a pale sky."""
    y, x = grid(h, w)
    photo = 0.5 + 0.35 * smoothstep(0, 0.4 * h, y)
    for k in range(4):
        shape = fbm(rng, 4, w, 160 - 30 * k, octaves=2)[1]
        crest = (0.32 + 0.18 * k) * h - (shape - 0.5) * (0.22 + 0.04 * k) * h
        slope = np.gradient(crest)  # < 0 where the dune climbs to the right
        below = np.clip(y - crest[None, :], 0, None)
        # The lee shadow leans: deeper below the crest it reaches further right.
        lean = np.clip(np.arange(w)[None, :] - (below * 0.8).astype(int), 0, w - 1)
        lit = 0.4 + 0.6 * smoothstep(0.5, -0.5, slope[lean])
        depth = smoothstep(0, h, y)
        tone = (0.72 - 0.12 * k) * lit * (0.75 + 0.25 * depth)
        cover = np.clip(y - crest[None, :] + 0.5, 0, 1)
        photo = photo * (1 - cover) + cover * tone
    ripples = 0.04 * np.sin(y * 0.9 + 14 * fbm(rng, h, w, 32, octaves=2))
    return np.clip(photo + ripples * smoothstep(0.4 * h, 0.6 * h, y), 0, 1)


def subject_wheel(rng, h, w):
    """A fairground wheel standing dark against the last light."""
    y, x = grid(h, w)
    photo = 0.1 + 0.7 * smoothstep(0.1 * h, h, y) ** 1.6
    photo += 0.1 * (fbm(rng, h, w, 20, octaves=3) - 0.5)
    sketch = Image.new("L", (w * 4, h * 4), 0)
    draw = ImageDraw.Draw(sketch)
    cx, cy, r = 0.5 * w * 4, 0.46 * h * 4, 0.36 * min(w, h) * 4
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=255, width=10)
    draw.ellipse([cx - r * 0.93, cy - r * 0.93, cx + r * 0.93, cy + r * 0.93], outline=255, width=5)
    for k in range(16):
        a = k * math.pi / 8
        ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
        draw.line([(cx, cy), (ex, ey)], fill=255, width=4)
        draw.rectangle([ex - 14, ey - 4, ex + 14, ey + 22], fill=255)  # gondola
    base = h * 4
    draw.polygon([(cx - 12, cy), (cx + 12, cy), (cx + r * 0.55, base), (cx + r * 0.45, base)], fill=255)
    draw.polygon([(cx - 12, cy), (cx + 12, cy), (cx - r * 0.45, base), (cx - r * 0.55, base)], fill=255)
    draw.rectangle([0, base - 0.08 * h * 4, w * 4, base], fill=255)
    ink = np.asarray(sketch.resize((w, h), Image.BOX), dtype=np.float64) / 255.0
    lamps = np.zeros((h, w))
    for k in range(16):
        a = k * math.pi / 8 + math.pi / 16
        lx, ly = (cx + r * math.cos(a)) / 4, (cy + r * math.sin(a)) / 4
        lamps += disc(h, w, lx, ly, 1.6)
    return np.clip(photo * (1 - ink) + 0.02 * ink + 0.6 * box_blur(lamps, 1) * 2, 0, 1)


def subject_embers(rng, h, w):
    """Sparks rising from a fire: short curling streaks over smoky dark, the
    glow of the embers along the bottom."""
    y, x = grid(h, w)
    smoke = 0.05 + 0.15 * fbm(rng, h, w, 40, octaves=4) * (y / h)
    sketch = Image.new("L", (w * 2, h * 2), 0)
    draw = ImageDraw.Draw(sketch)
    for _ in range(90):
        px, py = rng.uniform(0, w * 2), rng.uniform(0, h * 2)
        heading, turn = -math.pi / 2 + rng.uniform(-0.4, 0.4), rng.uniform(-0.12, 0.12)
        level = rng.uniform(0.3, 1.0)
        for step in range(int(rng.integers(4, 12))):
            nx, ny = px + 3 * math.cos(heading), py + 3 * math.sin(heading)
            draw.line([(px, py), (nx, ny)], fill=int(255 * level * (0.4 + 0.06 * step)), width=2)
            px, py, heading = nx, ny, heading + turn
        draw.ellipse([px - 2, py - 2, px + 2, py + 2], fill=int(255 * level))
    sparks = np.asarray(sketch.resize((w, h), Image.BOX), dtype=np.float64) / 255.0
    glow = smoothstep(0.55 * h, h, y) * (0.35 + 0.45 * fbm(rng, h, w, 16, octaves=3))
    return np.clip(smoke + glow + 1.3 * sparks + 0.8 * box_blur(sparks, 2), 0, 1)


def subject_rain(rng, h, w):
    """Drops on a window, the lights of a street blurred behind the glass."""
    y, x = grid(h, w)
    photo = subject_bokeh(rng, h, w, count=9) * 0.9
    for _ in range(45):
        cx, cy, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(2.5, 8)
        d = np.hypot(x - cx, (y - cy) * 0.85) / r
        body = np.clip((1 - d) * r + 0.5, 0, 1)
        rim = np.exp(-((d - 0.85) / 0.15) ** 2) * body
        spot = np.exp(-(((x - cx + 0.3 * r) ** 2 + (y - cy + 0.35 * r) ** 2) / (0.06 * r * r)))
        photo = photo * (1 - 0.5 * rim) + 0.55 * spot + 0.08 * body
        if rng.random() < 0.3:  # a drop that has run down the glass
            trail = np.exp(-((x - cx) / (0.25 * r)) ** 2) * ((y > cy) & (y < cy + rng.uniform(15, 60)))
            photo += 0.12 * trail
    return np.clip(photo, 0, 1)


def subject_card(rng, h, w, lines):
    """A paper label with typed and printed words: (text, font, size px, x, y)."""
    paper = 0.78 + 0.12 * fbm(rng, h, w, 32, octaves=4)
    for text, font, size, tx, ty in lines:
        stamp_text(paper, text, font, size, tx, ty, value=0.08)
    return paper


# --- collages: framing, placing and toning -----------------------------------------

def tint(grey, shadow, light):
    """Grey photograph to colour, as in a toned print: dark values take the
    shadow colour, light values the light colour, at the grey's brightness."""
    g = grey[:, :, None]
    colour = np.asarray(shadow) * (1 - g) + np.asarray(light) * g
    return g * colour / (colour @ LUMA)[:, :, None]


def make_print(rng, grey, shadow, light, border, paper):
    """A toned print with film grain, a darkened edge and a paper border."""
    h, w = grey.shape
    y, x = grid(h, w)
    vignette = 1.0 - 0.45 * (np.hypot((x - w / 2) / w, (y - h / 2) / h) * 1.45) ** 2.2
    grain = rng.normal(0.0, 0.035, (h, w))
    grey = np.clip(grey * vignette + grain, 0, 1)
    picture = tint(grey, shadow, light)
    if border:
        framed = np.empty((h + 2 * border, w + 2 * border, 3))
        framed[:] = np.asarray(paper)
        framed[border:-border, border:-border] = picture
        picture = framed
    return picture


def place(canvas, picture, x, y, angle):
    """Lays a picture on the canvas, turned by angle degrees about its
    centre, centre at (x, y), over a soft shadow that darkens what is below."""
    channels = [Image.fromarray(picture[:, :, c].astype(np.float32), "F")
                .rotate(angle, resample=Image.BICUBIC, expand=True) for c in range(3)]
    mask = Image.fromarray(np.ones(picture.shape[:2], np.float32), "F")
    mask = np.clip(np.asarray(mask.rotate(angle, resample=Image.BILINEAR, expand=True)), 0, 1)
    layer = np.clip(np.stack([np.asarray(c) for c in channels], axis=2), 0, 1)
    h, w = mask.shape
    top, left = int(round(y - h / 2)), int(round(x - w / 2))
    shade = np.zeros(canvas.shape[:2])
    paste_cover(shade, box_blur(mask, 4), left + 5, top + 6, 1.0)
    canvas *= (1.0 - 0.8 * shade)[:, :, None]
    ch, cw = canvas.shape[:2]
    y0, x0 = max(top, 0), max(left, 0)
    y1, x1 = min(top + h, ch), min(left + w, cw)
    m = mask[y0 - top:y1 - top, x0 - left:x1 - left, None]
    canvas[y0:y1, x0:x1] = canvas[y0:y1, x0:x1] * (1 - m) + layer[y0 - top:y1 - top, x0 - left:x1 - left] * m


def stats(rgb8):
    """Mean colour, near-black share and bright share of an 8-bit picture."""
    pixels = rgb8.reshape(-1, 3).astype(np.float64)
    near_black = np.mean(pixels.max(axis=1) < NEAR_BLACK_MAX_CHANNEL)
    bright = np.mean(pixels @ LUMA >= BRIGHT_LUMA)
    return pixels.mean(axis=0), near_black, bright


def tone(canvas, black, gamma, gain, balance, ceiling):
    """The collage's one tone curve: black point, gamma, gain and colour
    balance per channel, then a shoulder that rolls each channel off towards
    `ceiling` (0..1) without reaching it."""
    x = np.clip(canvas - black, 0, None) / (1 - black)
    x = x ** gamma * gain * np.asarray(balance)
    c = np.asarray(ceiling)
    return to_bytes(c * (1 - np.exp(-x / c)))


def bisect(lo, hi, too_low, steps=40):
    """Smallest value in [lo, hi] for which too_low(value) is False,
    for a too_low that turns from True to False once."""
    for _ in range(steps):
        mid = (lo + hi) / 2
        if too_low(mid):
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def fit_tone(canvas, target, ceiling):
    """Finds the tone curve that brings the canvas to its target mean colour
    and shares: the black point sets the near-black share, the gain the
    bright share (or, when brights are kept out, the mean brightness), the
    gamma the mean brightness, the balance the hue of the mean. The search
    runs on every other pixel of every other row, for speed."""
    mean_target, black_share, bright_share = target
    mean_target = np.asarray(mean_target, np.float64)
    luma_target = mean_target @ LUMA
    sample = canvas[::2, ::2]
    black, gamma, gain, balance = 0.05, 1.0, 1.0, np.ones(3)

    def measure(b, g, k):
        return stats(tone(sample, b, g, k, balance, ceiling))

    for _ in range(8):
        black = bisect(0.0, 0.6, lambda b: measure(b, gamma, gain)[1] < black_share, 24)
        if bright_share is None:
            gain = bisect(0.2, 8.0, lambda k: measure(black, gamma, k)[0] @ LUMA < luma_target, 24)
        else:
            gain = bisect(0.2, 8.0, lambda k: measure(black, gamma, k)[2] < bright_share, 24)
            gamma = bisect(0.3, 2.0, lambda g: measure(black, g, gain)[0] @ LUMA > luma_target, 24)
        mean = measure(black, gamma, gain)[0]
        balance = balance * (mean_target / np.maximum(mean, 1.0)) ** 0.7
        balance /= balance @ LUMA
    return tone(canvas, black, gamma, gain, balance, ceiling), (black, gamma, gain, balance)


def global_finish(rng, canvas, strength):
    """Grain over the whole sheet and a vignette that darkens its corners."""
    h, w = canvas.shape[:2]
    y, x = grid(h, w)
    r = np.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))
    vignette = 1.0 - strength * smoothstep(0.55, 1.45, r)
    grain = 1.0 + rng.normal(0.0, 0.05, (h, w))
    return np.clip(canvas * (vignette * grain)[:, :, None], 0, None)


# --- 116: collage A ------------------------------------------------------------------

SEPIA = ((0.42, 0.30, 0.16), (1.0, 0.93, 0.76))
OLIVE = ((0.30, 0.32, 0.16), (0.96, 0.97, 0.78))
PAPER_A = (0.72, 0.69, 0.58)


def collage_a():
    """Olive and sepia prints of a summer evening by the sea, a moon, a town,
    a wood, street lights and a typed label, scattered on a dark table."""
    rng = np.random.default_rng(116)
    canvas = np.zeros((600, 800, 3))
    # (subject, width, height, toning, centre x, centre y, angle in degrees)
    prints = (
        (subject_hills, 320, 200, SEPIA, 195, 145, 3.0),
        (subject_moon, 210, 210, OLIVE, 655, 140, -4.0),
        (subject_city, 265, 180, SEPIA, 440, 245, -2.0),
        (subject_sea, 310, 190, OLIVE, 225, 390, -3.5),
        (subject_bokeh, 180, 160, SEPIA, 555, 420, 5.0),
        (subject_forest, 140, 205, OLIVE, 720, 395, 2.5),
    )
    for subject, w, h, (shadow, light), cx, cy, angle in prints:
        grey = subject(rng, h, w)
        place(canvas, make_print(rng, grey, shadow, light, 7, PAPER_A), cx, cy, angle)

    label = subject_card(rng, 70, 230, (
        ("HARBOUR LIGHTS", SANS_BOLD, 22, 12, 10),
        ("roll 7 . frame 23 . the quay at dusk", MONO, 9, 12, 44),
    ))
    place(canvas, tint(label, *SEPIA), 425, 330, -2.0)

    words = np.zeros((600, 800))
    stamp_text(words, "evening notes", SERIF, 24, 60, 200, value=1.0, angle=3.0)
    stamp_text(words, "N\u00b0 7", SERIF_BOLD, 40, 680, 535, value=1.0)
    canvas = canvas * (1 - words[:, :, None]) + np.asarray(SEPIA[1]) * words[:, :, None]

    canvas = global_finish(rng, canvas, 0.6)
    return fit_tone(canvas, COLLAGE_A_TARGET, ceiling=(1.0, 0.98, 0.92))


# --- 114: collage B ------------------------------------------------------------------

AMBER = ((0.45, 0.20, 0.04), (1.0, 0.62, 0.26))
UMBER = ((0.35, 0.18, 0.07), (0.95, 0.60, 0.30))
PAPER_B = (0.62, 0.42, 0.22)


def collage_b():
    """Amber and brown prints of a warm night: dunes, a fairground wheel,
    sparks, rain on a window, a film strip and the word TONIGHT."""
    rng = np.random.default_rng(114)
    canvas = np.zeros((600, 800, 3))
    prints = (
        (subject_dunes, 330, 210, AMBER, 180, 150, -3.0),
        (subject_wheel, 215, 260, UMBER, 450, 195, 2.0),
        (subject_embers, 260, 195, AMBER, 670, 160, -5.0),
        (subject_rain, 280, 205, UMBER, 625, 420, 3.5),
    )
    for subject, w, h, (shadow, light), cx, cy, angle in prints:
        grey = subject(rng, h, w)
        place(canvas, make_print(rng, grey, shadow, light, 6, PAPER_B), cx, cy, angle)

    # A strip of film: three frames between rows of sprocket holes.
    frame_w, frame_h, gap, edge = 132, 88, 10, 22
    strip = np.zeros((frame_h + 2 * edge, 3 * frame_w + 4 * gap, 3)) + 0.04
    for k, subject in enumerate((subject_bokeh, subject_sea, subject_forest)):
        frame = make_print(rng, subject(rng, frame_h, frame_w), *AMBER, 0, None)
        left = gap + k * (frame_w + gap)
        strip[edge:edge + frame_h, left:left + frame_w] = frame
    for hole in range(6, strip.shape[1] - 8, 16):
        strip[6:14, hole:hole + 8] = 0.5
        strip[-14:-6, hole:hole + 8] = 0.5
    place(canvas, strip, 235, 450, 4.0)

    words = np.zeros((600, 800))
    stamp_text(words, "TONIGHT", SANS_BOLD, 58, 36, 284, value=1.0)
    stamp_text(words, "the amber hours", SERIF, 22, 150, 352, value=1.0)
    stamp_text(words, "24 . late ferry", MONO, 13, 470, 560, value=1.0)
    canvas = canvas * (1 - words[:, :, None]) + np.asarray(AMBER[1]) * words[:, :, None]

    canvas = global_finish(rng, canvas, 0.5)
    # The ceiling's luma is 169 of 255: no pixel can reach the bright line.
    return fit_tone(canvas, COLLAGE_B_TARGET, ceiling=(0.94, 0.60, 0.27))


# --- all eight -----------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--png", metavar="DIR", help="also write PNG viewing copies here")
    args = parser.parse_args()

    pictures = {
        105: to_bytes(checkerboard()),
        106: to_bytes(ring_sprite()),
        113: to_bytes(title_card()),
        109: to_bytes(placeholder(4, 109)),
        110: to_bytes(placeholder(5, 110)),
        111: to_bytes(placeholder(6, 111)),
    }
    for rid, make in ((116, collage_a), (114, collage_b)):
        rgb, curve = make()
        pictures[rid] = rgb
        mean, near_black, bright = stats(rgb)
        black, gamma, gain, balance = curve
        print(f"{rid}: mean R{mean[0]:.1f} G{mean[1]:.1f} B{mean[2]:.1f}, "
              f"near black {near_black:.1%}, bright {bright:.1%} "
              f"(black point {black:.3f}, gamma {gamma:.2f}, gain {gain:.2f}, "
              f"balance {np.round(balance, 2).tolist()})")

    os.makedirs(ASSETS, exist_ok=True)
    for rid, rgb in sorted(pictures.items()):
        write_bmp(os.path.join(ASSETS, f"{rid}.bmp"), rgb)
        if args.png:
            os.makedirs(args.png, exist_ok=True)
            Image.fromarray(rgb, "RGB").save(os.path.join(args.png, f"{rid}.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
