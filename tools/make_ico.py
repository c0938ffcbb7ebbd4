#!/usr/bin/python3
"""Packs the show's PNG icons into one Windows icon file, for the
executable's resources and the installer (the Windows build runs this).

    make_ico.py OUTPUT PNG...

Each PNG becomes one image of the file at its own size, the sizes in the
order given. Below 256 x 256 an image is stored as a 32-bit bitmap with its
mask, the form every Windows and every resource compiler reads; 256 x 256
stays PNG, the form Windows expects at that size. The same PNGs give the
same bytes. Needs PIL.
"""

import struct
import sys

from PIL import Image

BITMAPINFOHEADER = struct.Struct("<IiiHHIIiiII")
ICONDIR = struct.Struct("<HHH")
ICONDIRENTRY = struct.Struct("<BBBBHHII")


def bitmap_image(image):
    """The image as an icon's bitmap: a header of twice the height (colour
    and mask stacked), BGRA rows from the bottom up, then the 1-bit mask
    (1: transparent), each mask row padded to 32 bits."""
    width, height = image.size
    row = width * 4
    top_down = image.tobytes("raw", "BGRA")
    colour = b"".join(top_down[y * row:(y + 1) * row] for y in reversed(range(height)))
    alpha = image.getchannel("A").tobytes()
    mask_row = (width + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(height)):
        bits = bytearray(mask_row)
        for x in range(width):
            if alpha[y * width + x] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = BITMAPINFOHEADER.pack(BITMAPINFOHEADER.size, width, height * 2, 1, 32, 0,
                                   len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def main(output, pngs):
    images = []
    for name in pngs:
        with Image.open(name) as picture:
            picture.load()
            if picture.width != picture.height or picture.width > 256:
                sys.exit("make_ico.py: %s is not a square of at most 256 pixels" % name)
            if picture.width == 256:
                with open(name, "rb") as f:
                    data = f.read()
            else:
                data = bitmap_image(picture.convert("RGBA"))
            images.append((picture.width, data))
    offset = ICONDIR.size + ICONDIRENTRY.size * len(images)
    directory = ICONDIR.pack(0, 1, len(images))
    for size, data in images:
        # A size of 256 is written as 0 in the byte the entry has for it.
        directory += ICONDIRENTRY.pack(size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(output, "wb") as f:
        f.write(directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
