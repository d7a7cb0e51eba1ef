#!/usr/bin/python3
"""Makes the GIF corpus of the decoder tests and the benchmark.

Usage: make_corpus.py DIRECTORY

The pictures come from third-party encoders, ImageMagick's convert and
Pillow; a few are then rearranged byte for byte (the colour table moved into
the image descriptor, or dropped) with the LZW data left as the encoder wrote
them. Files that exist already are kept, so a second run costs nothing.
"""
import os
import random
import subprocess
import sys

from PIL import Image, ImageDraw


def convert(path, *args):
    subprocess.run(["convert", *args, path], check=True)


def pillow_noise(path, width, height, colours, interlace=False, seed=1):
    rng = random.Random(seed)
    picture = Image.new("P", (width, height))
    picture.putdata([rng.randrange(colours) for _ in range(width * height)])
    palette = [rng.randrange(256) for _ in range(3 * colours)]
    picture.putpalette(palette)
    picture.save(path, interlace=interlace, optimize=False)


def pillow_shapes(path, width, height, colours, interlace=False):
    picture = Image.new("P", (width, height))
    draw = ImageDraw.Draw(picture)
    for k in range(40):
        x, y = (k * 37) % width, (k * 53) % height
        draw.ellipse([x, y, x + width // 3, y + height // 4], fill=k % colours)
    picture.putpalette([(i * 47) % 256 for i in range(3 * colours)])
    picture.save(path, interlace=interlace, optimize=False, comment=b"drawn by Pillow")


def blocks_end(data, at):
    """The position after the sub-blocks that start at data[at]."""
    while data[at] != 0:
        at += data[at] + 1
    return at + 1


def image_descriptor_at(data):
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while data[at] == 0x21:
        at = blocks_end(data, at + 2)
    assert data[at] == 0x2C
    return at


def move_table_to_image(path, source, keep_global):
    """The global colour table becomes the image's local one."""
    data = bytearray(open(source, "rb").read())
    assert data[10] & 0x80
    size = 3 << ((data[10] & 7) + 1)
    table = data[13:13 + size]
    at = image_descriptor_at(data)
    packed = data[at + 9]
    image = data[at:at + 9] + bytes([packed | 0x80 | (data[10] & 7)]) + table + data[at + 10:]
    if keep_global:
        # A global table of other colours that the local one must win over.
        head = data[:13] + bytes(255 - b for b in table)
    else:
        head = data[:10] + bytes([data[10] & 0x7F]) + data[11:13]
    out = head + data[13 + size:at] + image
    open(path, "wb").write(out)


def drop_tables(path, source):
    """No colour table at all: the viewer's own default colours."""
    data = bytearray(open(source, "rb").read())
    size = 3 << ((data[10] & 7) + 1)
    at = image_descriptor_at(data)
    out = data[:10] + bytes([data[10] & 0x7F]) + data[11:13] + data[13 + size:]
    open(path, "wb").write(out)


def lzw_full_table(path, width, height, clear_after=None, interlace=False, seed=7, flat=False):
    """A 256-colour picture whose encoder goes on after its table is full
    (the codes keep 12 bits) and sends its Clear code clear_after codes
    later, or never: noise, or flat bands of colour with long strings."""
    rng = random.Random(seed)
    if flat:
        pixels = [((x // 150 + y // 170) * 40 + (y // 333)) % 256 for y in range(height) for x in range(width)]
    else:
        pixels = [rng.randrange(256) if rng.random() < 0.7 else 0 for _ in range(width * height)]
    clear, end = 256, 257
    codes = [(clear, 9)]
    table, next_code, size, since_full = {}, 258, 9, 0
    string = pixels[0]
    for p in pixels[1:]:
        if (string, p) in table:
            string = table[(string, p)]
            continue
        codes.append((string, size))
        if next_code < 4096:
            table[(string, p)] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            since_full += 1
            if since_full == clear_after:
                codes.append((clear, size))
                table, next_code, size, since_full = {}, 258, 9, 0
        string = p
    codes.append((string, size))
    codes.append((end, size))
    bits, count, raw = 0, 0, bytearray()
    for code, width_bits in codes:
        bits |= code << count
        count += width_bits
        while count >= 8:
            raw.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        raw.append(bits)
    out = bytearray(b"GIF89a") + width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([0xF7, 0, 0])
    out += bytes((i * 7) % 256 for i in range(768))
    packed = 0x40 if interlace else 0
    out += bytes([0x2C, 0, 0, 0, 0]) + width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([packed, 8])
    for at in range(0, len(raw), 255):
        piece = raw[at:at + 255]
        out += bytes([len(piece)]) + piece
    out += b"\x00\x3B"
    open(path, "wb").write(out)


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)

    # Each picture is made under a name of this process's own beside the
    # directory and then renamed into it, so that tests running at once never
    # read a picture another of them is still writing.
    def make(name, maker, *args, **kwargs):
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            unfinished = os.path.join(os.path.dirname(os.path.abspath(directory)), ".%d-%s" % (os.getpid(), name))
            maker(unfinished, *args, **kwargs)
            os.replace(unfinished, path)
        return path

    make("im_1x1.gif", convert, "-size", "1x1", "xc:red")
    make("im_7x3_2colours.gif", convert, "-size", "7x3", "pattern:checkerboard", "-colors", "2")
    make("im_320x200_gradient.gif", convert, "-size", "320x200", "gradient:navy-orange")
    make("im_320x200_plasma_interlaced.gif", convert, "-seed", "3", "-size", "320x200", "plasma:fractal",
         "-interlace", "GIF")
    make("im_321x200_16colours.gif", convert, "-seed", "4", "-size", "321x200", "plasma:fractal", "-colors", "16")
    make("im_640x480_plasma.gif", convert, "-seed", "5", "-size", "640x480", "plasma:fractal")
    make("im_800x600_noise_interlaced.gif", convert, "-seed", "6", "-size", "800x600", "xc:gray", "+noise", "Random",
         "-colors", "256", "-interlace", "GIF")
    make("im_2000x2000_gradient.gif", convert, "-size", "2000x2000", "radial-gradient:white-darkgreen", "-colors", "64")
    make("im_200x100_comment_8colours.gif", convert, "-seed", "8", "-size", "200x100", "plasma:fractal", "-colors", "8",
         "-comment", "made for the decoder tests")
    make("pil_320x200_noise_256.gif", pillow_noise, 320, 200, 256)
    make("pil_320x200_noise_256_interlaced.gif", pillow_noise, 320, 200, 256, True)
    make("pil_97x61_noise_4.gif", pillow_noise, 97, 61, 4)
    make("pil_300x4_noise_2_interlaced.gif", pillow_noise, 300, 4, 2, True)
    make("pil_5x2_noise_32_interlaced.gif", pillow_noise, 5, 2, 32, True)
    make("pil_320x200_shapes_128.gif", pillow_shapes, 320, 200, 128)
    make("pil_640x480_shapes_16_interlaced.gif", pillow_shapes, 640, 480, 16, True)
    make("pil_1024x768_noise_64.gif", pillow_noise, 1024, 768, 64)
    shapes = make("pil_160x120_shapes_16.gif", pillow_shapes, 160, 120, 16)
    make("rearranged_local_table.gif", move_table_to_image, shapes, keep_global=False)
    make("rearranged_local_and_global_tables.gif", move_table_to_image, shapes, keep_global=True)
    make("rearranged_no_tables.gif", drop_tables, shapes)
    make("noclear_320x200_256.gif", lzw_full_table, 320, 200)
    make("lateclear_400x400_256_interlaced.gif", lzw_full_table, 400, 400, clear_after=5, interlace=True)
    make("noclear_1000x800_flat.gif", lzw_full_table, 1000, 800, flat=True)
    make("pil_2400x1800_shapes_256.gif", pillow_shapes, 2400, 1800, 256)
    make("pil_1200x1000_shapes_64_interlaced.gif", pillow_shapes, 1200, 1000, 64, True)


if __name__ == "__main__":
    main()
