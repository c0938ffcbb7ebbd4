#!/usr/bin/python3
"""Makes the desktop icons from the show's ring sprite (picture 106).

    /usr/bin/python3 tools/make_icons.py

Writes assets/icons/ambrelune_<N>.png for N = 16, 32, 48, 64, 128 and 256
(RGBA) and assets/icons/ambrelune.svg. The icon is the sprite as the show
draws it, a white disc in a white ring, on a round black plate that stands
for the show's black frame; outside the plate it is transparent. Every size
is the 512-pixel picture of tools/make_pictures.py averaged down, so the
radii are the sprite's own at any size. Two runs give the same bytes. Needs
numpy and PIL.
"""

import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pictures as pictures  # noqa: E402  (the sprite's routine and radii)

ICONS = os.path.join(pictures.ASSETS, "icons")
SIZES = (16, 32, 48, 64, 128, 256)
SOURCE_SIZE = 512
# The plate fills the picture but for a small margin, so the ring (outer
# radius 219) keeps a dark rim around it at every size.
PLATE_RADIUS = 250.0


def icon_rgba():
    """The 512 x 512 icon: white sprite on a black plate, transparent corners."""
    cx, cy = pictures.RING_CENTRE
    plate = pictures.disc(SOURCE_SIZE, SOURCE_SIZE, cx, cy, PLATE_RADIUS, soft=pictures.RING_EDGE)
    light = pictures.ring_sprite() * plate
    rgba = np.empty((SOURCE_SIZE, SOURCE_SIZE, 4), dtype=np.float64)
    rgba[:, :, 0:3] = light[:, :, None]
    rgba[:, :, 3] = plate
    return np.clip(np.round(rgba * 255.0), 0, 255).astype(np.uint8)


def svg():
    """The same picture as circles: the disc, the ring as a wide stroke."""
    cx, cy = pictures.RING_CENTRE
    ring_middle = (pictures.RING_INNER + pictures.RING_OUTER) / 2.0
    ring_width = pictures.RING_OUTER - pictures.RING_INNER
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SOURCE_SIZE}" height="{SOURCE_SIZE}" '
        f'viewBox="0 0 {SOURCE_SIZE} {SOURCE_SIZE}">\n'
        f'  <circle cx="{cx:g}" cy="{cy:g}" r="{PLATE_RADIUS:g}" fill="#000000"/>\n'
        f'  <circle cx="{cx:g}" cy="{cy:g}" r="{pictures.DISC_RADIUS:g}" fill="#ffffff"/>\n'
        f'  <circle cx="{cx:g}" cy="{cy:g}" r="{ring_middle:g}" fill="none" '
        f'stroke="#ffffff" stroke-width="{ring_width:g}"/>\n'
        '</svg>\n')


def main():
    os.makedirs(ICONS, exist_ok=True)
    # Transparent pixels are black, the plate's own colour, so averaging
    # straight alpha leaves no light fringe at the plate's edge.
    source = Image.fromarray(icon_rgba(), "RGBA")
    for size in SIZES:
        path = os.path.join(ICONS, f"ambrelune_{size}.png")
        source.resize((size, size), Image.BOX).save(path, optimize=True)
        print(path)
    path = os.path.join(ICONS, "ambrelune.svg")
    with open(path, "w", encoding="utf-8") as out:
        out.write(svg())
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
