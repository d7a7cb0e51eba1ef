#!/usr/bin/python3
"""Draws RASTRON's icon from nothing but code and writes it as PNG files in the sizes of the hicolor theme.

A monitor of the VGA era showing a sunset in a stepped palette, with a pen drawing a line beside it.
Run with Debian's python3 and its python3-pil package:  /usr/bin/python3 packaging/make_icon.py
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 32, 48, 64, 128, 256)
BASE = 256


def monitor(draw):
    """The case, the dark bezel and the stand."""
    draw.rounded_rectangle((14, 20, 242, 196), radius=18, fill=(214, 206, 186), outline=(120, 112, 96), width=4)
    draw.rectangle((32, 36, 224, 172), fill=(24, 24, 32))
    draw.polygon([(100, 196), (156, 196), (170, 222), (86, 222)], fill=(184, 176, 156), outline=(120, 112, 96))
    draw.rounded_rectangle((60, 220, 196, 236), radius=6, fill=(200, 192, 172), outline=(120, 112, 96), width=3)


def screen(draw):
    """A sunset in bands of colour, the way a palette of few colours shows it."""
    left, top, right, bottom = 40, 44, 216, 164
    bands = 12
    for i in range(bands):
        t = i / (bands - 1)
        colour = (int(30 + 225 * t), int(30 + 110 * t * t), int(110 - 60 * t))
        y0 = top + (bottom - top) * i // bands
        y1 = top + (bottom - top) * (i + 1) // bands
        draw.rectangle((left, y0, right, y1), fill=colour)
    draw.ellipse((138, 84, 186, 132), fill=(255, 226, 110))
    draw.polygon([(left, 140), (84, 118), (128, 134), (172, 116), (right, 132), (right, bottom), (left, bottom)],
                 fill=(34, 92, 60))
    draw.rectangle((left, 152, right, bottom), fill=(28, 48, 110))


def pen(draw):
    """A plotter pen, lower right, with the line it draws."""
    draw.line((150, 246, 238, 246), fill=(200, 30, 40), width=5)
    draw.polygon([(226, 150), (248, 172), (208, 232), (194, 238), (198, 224)], fill=(200, 30, 40),
                 outline=(90, 10, 20))
    draw.polygon([(198, 224), (194, 238), (208, 232)], fill=(40, 40, 40))


def main():
    image = Image.new("RGBA", (BASE, BASE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    monitor(draw)
    screen(draw)
    pen(draw)
    for size in SIZES:
        scaled = image if size == BASE else image.resize((size, size), Image.LANCZOS)
        scaled.save(os.path.join(HERE, "icons", f"rastron-{size}.png"), optimize=True)


if __name__ == "__main__":
    main()
