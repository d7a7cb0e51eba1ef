#!/usr/bin/python3
"""Draws RASTRON's sample pictures from nothing but code and writes them as GIF files.

Run with Debian's python3 and its python3-pil package:  /usr/bin/python3 samples/make_samples.py
"""
import math
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def save(image, name, interlace):
    image.save(os.path.join(HERE, name), interlace=interlace, optimize=False)


def sunset():
    """320x200 in 256 colours: a sky graded through 160 colours, a sun, two ranges of hills and a lake."""
    palette = []
    for i in range(160):  # sky: deep blue to orange
        t = i / 159
        palette += [int(20 + 235 * t), int(20 + 120 * t * t), int(90 + 40 * (1 - t))]
    for i in range(32):  # sun: yellow to white
        palette += [255, 200 + i * 55 // 31, 60 + i * 195 // 31]
    for i in range(32):  # hills: two greens
        palette += [10 + i * 2, 40 + i * 3, 30 + i]
    for i in range(32):  # lake: dark blues
        palette += [10 + i * 2, 20 + i * 3, 60 + i * 5]
    image = Image.new("P", (320, 200))
    image.putpalette(palette)
    pixels = image.load()
    for y in range(200):
        for x in range(320):
            sky = min(159, y * 160 // 130)
            colour = sky
            d = math.hypot(x - 220, y - 95)
            if d < 28:
                colour = 160 + min(31, int((28 - d) * 31 / 28))
            far = 120 + 18 * math.sin(x / 23.0) + 9 * math.sin(x / 7.0 + 1)
            near = 150 + 14 * math.sin(x / 41.0 + 2) + 6 * math.sin(x / 11.0)
            if y > far:
                colour = 192 + min(15, int((y - far) / 2))
            if y > near:
                colour = 208 + min(15, int((y - near) / 3))
            if y > 172:
                ripple = int(8 + 7 * math.sin(x / 5.0 + y * 1.7))
                colour = 224 + min(31, max(0, ripple + (y - 172) // 2))
            pixels[x, y] = colour
    save(image, "SUNSET.GIF", interlace=False)


def rings():
    """256x160 in 64 colours, interlaced: concentric rings of a rainbow on black."""
    palette = [0, 0, 0]
    for i in range(1, 64):
        h = i / 64 * 2 * math.pi
        palette += [int(127 + 127 * math.sin(h)), int(127 + 127 * math.sin(h + 2.1)), int(127 + 127 * math.sin(h + 4.2))]
    image = Image.new("P", (256, 160))
    image.putpalette(palette)
    pixels = image.load()
    for y in range(160):
        for x in range(256):
            d = math.hypot(x - 128, (y - 80) * 1.2)
            pixels[x, y] = 1 + int(d / 2) % 63
    save(image, "RINGS.GIF", interlace=True)


def mandelbrot():
    """640x480 in 16 colours: the Mandelbrot set, for the 16-colour mode."""
    palette = [0, 0, 0]
    for i in range(1, 16):
        t = i / 15
        palette += [int(255 * t), int(255 * t * t), int(255 * (1 - t) * 0.8 + 60 * t)]
    image = Image.new("P", (640, 480))
    image.putpalette(palette)
    pixels = image.load()
    for y in range(480):
        ci = (y - 240) / 200.0
        for x in range(640):
            cr = (x - 420) / 200.0
            zr = zi = 0.0
            n = 0
            while n < 60 and zr * zr + zi * zi < 4.0:
                zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
                n += 1
            pixels[x, y] = 0 if n == 60 else 1 + n % 15
    save(image, "MANDEL.GIF", interlace=False)


def checker():
    """200x150 in 2 colours: a checker board bent into waves."""
    image = Image.new("P", (200, 150))
    image.putpalette([16, 16, 64, 240, 240, 200])
    pixels = image.load()
    for y in range(150):
        for x in range(200):
            u = x + 6 * math.sin(y / 9.0)
            v = y + 6 * math.sin(x / 13.0)
            pixels[x, y] = (int(u // 20) + int(v // 20)) % 2
    save(image, "CHECKER.GIF", interlace=False)
    # The encoder writes at least a four-entry colour table; cut it to the two
    # colours the picture has (the raster's minimum code size stays 2).
    path = os.path.join(HERE, "CHECKER.GIF")
    data = bytearray(open(path, "rb").read())
    assert data[10] & 0x87 == 0x81
    data[10] = (data[10] & 0xF8) | 0
    del data[13 + 6:13 + 12]
    open(path, "wb").write(data)


def bounce():
    """An animation of 24 frames, 160x100, played for ever at 60 ms a frame: a ball bounces over a floor.

    Each frame is the scene with the ball in 64 colours of its own, and the
    encoder keeps of it only the part that changed: frames with their own
    colour tables, drawn over what earlier frames left.
    """
    width, height, size = 160, 100, 20
    scene = Image.new("RGB", (width, height))
    pixels = scene.load()
    for y in range(height):
        for x in range(width):
            if y < 80:
                pixels[x, y] = (30 + y, 40 + y, 120 + y)
            else:
                pixels[x, y] = (90, 60, 30) if (x // 10 + y // 5) % 2 else (120, 80, 40)
    frames = []
    for i in range(24):
        t = i / 24
        frame = scene.copy()
        dots = frame.load()
        cx = 20 + t * (width - 40)
        cy = 70 - abs(math.sin(t * 2 * math.pi)) * 50
        for y in range(height):
            for x in range(width):
                d = math.hypot(x - cx, y - cy)
                if d < size / 2:
                    dots[x, y] = (255, 60 + int(d * 18), 30 + int(d * 10))
        frames.append(frame.convert("P", palette=Image.ADAPTIVE, colors=64))
    frames[0].save(os.path.join(HERE, "BOUNCE.GIF"), save_all=True, append_images=frames[1:], duration=60, loop=0,
                   disposal=1, optimize=False)


if __name__ == "__main__":
    sunset()
    rings()
    mandelbrot()
    checker()
    bounce()
