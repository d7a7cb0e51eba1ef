#!/usr/bin/python3
"""Makes seed inputs for gif_fuzz that reach the decoder's ways for rows the
screen does not show: pictures taller than the 16-colour mode's 480 rows,
interlaced or not, of few and of many colours, with long runs and with noise.

Usage: make_gif_seeds.py DIRECTORY

Each seed is named by the SHA-1 of its bytes, as libFuzzer names the files of
a corpus. Its length is even: gif_fuzz reduces the pictures of inputs of odd
length to the screen, where no row is left below it (a byte after the
trailer makes it even).
"""
import hashlib
import io
import os
import random
import sys

from PIL import Image


def noise(width, height, colours, seed):
    rng = random.Random(seed)
    return [rng.randrange(colours) for _ in range(width * height)]


def stripes(width, height, colours):
    return [(y // 37 + (x > width // 2)) % colours for y in range(height) for x in range(width)]


def columns(width, height):
    return [(x // 3) % 256 for y in range(height) for x in range(width)]


def bands(width, height):
    return [(y // 4 + x // 320) % 256 for y in range(height) for x in range(width)]


# name, width, height, colours, pixels, interlaced. The decoder only counts
# the colours of a run when more than its stage (some 615,000 pixels) lie
# below the screen: the tall ones here have more.
PICTURES = [
    ("noise below the screen", 64, 600, 16, noise(64, 600, 16, 1), False),
    ("noise below the screen, interlaced", 64, 600, 16, noise(64, 600, 16, 2), True),
    ("long runs far below the screen", 640, 1600, 2, stripes(640, 1600, 2), False),
    ("long runs far below the screen, interlaced", 640, 1600, 4, stripes(640, 1600, 4), True),
    ("many colours far below the screen", 640, 1600, 256, bands(640, 1600), False),
    ("many colours below the screen, interlaced", 320, 600, 256, columns(320, 600), True),
    ("a narrow noise below the screen", 8, 4000, 4, noise(8, 4000, 4, 3), True),
]


def lzw_without_clear(pixels, min_code_size):
    """GIF LZW codes that send no Clear code once the table is full: the
    codes stay 12 bits wide and name the entries there are."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    table = {(c,): c for c in range(clear)}
    next_code, size = end + 1, min_code_size + 1
    codes = [(clear, size)]
    string = (pixels[0],)
    for p in pixels[1:]:
        longer = string + (p,)
        if longer in table:
            string = longer
            continue
        codes.append((table[string], size))
        # Wider codes from the one after the entry that needs them: the
        # decoder makes each entry a code later than the encoder.
        if next_code == (1 << size) and size < 12:
            size += 1
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
        string = (p,)
    codes.append((table[string], size))
    codes.append((end, size))
    out, buffer, count = bytearray(), 0, 0
    for code, width in codes:
        buffer |= code << count
        count += width
        while count >= 8:
            out.append(buffer & 0xFF)
            buffer >>= 8
            count -= 8
    if count:
        out.append(buffer)
    return bytes(out)


def gif_without_clear(width, height, colours, pixels):
    """A GIF file of the picture whose raster fills the table and goes on."""
    bits = max(1, (colours - 1).bit_length())
    data = bytearray(b"GIF89a")
    data += width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([0x80 | (bits - 1), 0, 0])
    data += bytes((i * 71 + c * 29) % 256 for i in range(1 << bits) for c in range(3))
    data += b"\x2c" + bytes(4) + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\0"
    min_code_size = max(2, bits)
    raster = lzw_without_clear(pixels, min_code_size)
    data.append(min_code_size)
    for at in range(0, len(raster), 255):
        block = raster[at:at + 255]
        data += bytes([len(block)]) + block
    data += b"\0;"
    return bytes(data) + b"\0" if len(data) % 2 else bytes(data)


def rows_of_colours(width, height, colours):
    return [(y // 3) % colours for y in range(height) for x in range(width)]


# name, width, height, colours, pixels: pictures whose raster fills the
# table within the screen (long strings copied while it is full) and below it
# (counted while it is full).
FULL_TABLE = [
    ("a full table on the screen and below it", 640, 1500, 64, rows_of_colours(640, 1500, 64)),
    ("a full table far below the screen", 640, 2400, 16, rows_of_colours(640, 2400, 16)),
]


def encode(width, height, colours, pixels, interlaced):
    picture = Image.new("P", (width, height))
    picture.putdata(pixels)
    picture.putpalette([(i * 71 + c * 29) % 256 for i in range(colours) for c in range(3)])
    out = io.BytesIO()
    picture.save(out, format="GIF", interlace=interlaced, optimize=False)
    data = out.getvalue()
    return data + b"\0" if len(data) % 2 else data


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    seeds = [(name, encode(*picture)) for name, *picture in PICTURES]
    seeds += [(name, gif_without_clear(*picture)) for name, *picture in FULL_TABLE]
    for name, data in seeds:
        assert len(data) <= 65536, name
        path = os.path.join(directory, hashlib.sha1(data).hexdigest())
        with open(path, "wb") as out:
            out.write(data)
        print(f"{os.path.basename(path)}  {len(data):6d} bytes  {name}")


main()
