#!/usr/bin/python3
"""Animated GIF files for the frame tests, with Pillow's composed frames.

Writes into the directory given: NAME.gif for each case and NAME.frames, the
frames as Pillow composes them: "W H N" on a first line, then for each frame a
line "DURATION_MS" followed by W * H * 4 bytes of red, green, blue, alpha.

Most files are written here block by block, so that each case holds exactly
the disposal, transparency, offsets, interlace and colour tables it is about;
the last ones are made by Pillow's and ImageMagick's own encoders.
"""
import os
import subprocess
import sys

from PIL import Image, ImageDraw


def lzw_codes(indices, min_code_size):
    """Each pixel as its own code, a Clear code before the table would grow."""
    clear = 1 << min_code_size
    codes = [clear]
    room = (1 << (min_code_size + 1)) - clear - 2
    for n, index in enumerate(indices):
        if n and n % room == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(clear + 1)
    width = min_code_size + 1
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for at in range(0, len(data), 255):
        piece = data[at:at + 255]
        out += bytes([len(piece)]) + piece
    return bytes(out) + b"\0"


def table_bits(colours):
    bits = 1
    while (1 << bits) < len(colours):
        bits += 1
    return bits


def table_bytes(colours, bits):
    padded = list(colours) + [(0, 0, 0)] * ((1 << bits) - len(colours))
    return bytes(c for rgb in padded for c in rgb)


def interlaced_rows(height):
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows += list(range(start, height, step))
    return rows


def u16(value):
    return bytes([value & 0xFF, value >> 8])


def frame_bytes(frame):
    """Graphic control extension, descriptor, local table and raster."""
    out = bytearray()
    packed = (frame.get("disposal", 1) << 2) | (1 if "transparent" in frame else 0)
    out += b"\x21\xF9\x04" + bytes([packed]) + u16(frame.get("delay", 10))
    out += bytes([frame.get("transparent", 0)]) + b"\0"
    left, top = frame.get("at", (0, 0))
    width, height = frame["size"]
    packed = 0x40 if frame.get("interlaced") else 0
    local = frame.get("colours")
    if local:
        bits = table_bits(local)
        packed |= 0x80 | (bits - 1)
    out += b"\x2C" + u16(left) + u16(top) + u16(width) + u16(height) + bytes([packed])
    if local:
        out += table_bytes(local, bits)
    pixels = frame["pixels"]
    if frame.get("interlaced"):
        pixels = [i for row in interlaced_rows(height) for i in pixels[row * width:(row + 1) * width]]
    min_code_size = max(2, frame.get("bits", 8))
    out += bytes([min_code_size]) + sub_blocks(lzw_codes(pixels, min_code_size))
    return bytes(out)


def gif_file(size, colours, frames, loop=0, background=0):
    bits = table_bits(colours)
    out = bytearray(b"GIF89a" + u16(size[0]) + u16(size[1]))
    out += bytes([0x80 | 0x70 | (bits - 1), background, 0]) + table_bytes(colours, bits)
    if loop is not None:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + u16(loop) + b"\0"
    for frame in frames:
        out += frame_bytes(frame)
    return bytes(out + b"\x3B")


def ramp(count, base):
    """count colours, every one distinct from the others at 6 bits."""
    return [((base[0] + 4 * (i % 64)) % 256, (base[1] + 64 * (i // 64) + 4 * (i % 7)) % 256, (base[2] + 8 * i) % 256)
            for i in range(count)]


def pattern(width, height, count, shift=0):
    return [(x + 2 * y + shift) % count for y in range(height) for x in range(width)]


def every_index(width, height, count, shift=0):
    """Every index of count, row after row."""
    return [(i + shift) % count for i in range(width * height)]


def box(width, height, count, hole=None, shift=0):
    """A pattern with the index hole (the transparent one) in a ring of pixels."""
    pixels = pattern(width, height, count, shift)
    if hole is not None:
        for y in range(height):
            for x in range(width):
                if (x + y) % 3 == 0:
                    pixels[y * width + x] = hole
    return pixels


GLOBAL = ramp(16, (10, 20, 30))
W, H = 40, 30


def full(shift=0, **extra):
    return dict(size=(W, H), pixels=pattern(W, H, 16, shift), **extra)


def partial(disposal, at, size, shift):
    width, height = size
    return dict(size=size, at=at, disposal=disposal, transparent=15, pixels=box(width, height, 15, 15, shift))


def cases():
    yield "global_only", gif_file((W, H), GLOBAL, [full(s, delay=d) for s, d in ((0, 0), (3, 1), (5, 2), (7, 10))])
    yield "local_tables", gif_file((W, H), GLOBAL, [
        full(0, colours=ramp(16, (200, 0, 0))),
        full(1, colours=ramp(16, (0, 200, 0))),
        full(2, colours=ramp(16, (0, 0, 200))),
    ], loop=1)
    # The first frame declares the transparent index it does not use, so that
    # Pillow composes with transparency and shows a disposed area as empty,
    # where the screen shows the background colour.
    for name, disposal in (("leave", 1), ("background", 2), ("previous", 3)):
        yield "partial_" + name, gif_file((W, H), GLOBAL, [
            dict(size=(W, H), disposal=1, transparent=15, pixels=pattern(W, H, 15)),
            partial(disposal, (4, 3), (12, 10), 1),
            partial(disposal, (20, 12), (16, 14), 2),
            partial(disposal, (10, 8), (20, 12), 3),
        ], background=4)
    yield "interlaced", gif_file((W, H), GLOBAL, [
        full(0, interlaced=True),
        dict(size=(17, 13), at=(9, 5), interlaced=True, transparent=15, pixels=box(17, 13, 15, 15, 4)),
        dict(size=(3, 3), at=(30, 20), interlaced=True, pixels=pattern(3, 3, 16, 6)),
    ])
    # A frame in other colours over part of an earlier one: both stay in
    # their own colours, 200 + 40 of them.
    yield "other_colours_over", gif_file((W, H), GLOBAL, [
        dict(size=(W, H), colours=ramp(200, (0, 0, 0)), pixels=every_index(W, H, 200)),
        dict(size=(20, 10), at=(5, 5), colours=ramp(40, (2, 130, 66)), disposal=1, pixels=every_index(20, 10, 40)),
        dict(size=(10, 10), at=(25, 15), colours=ramp(16, (130, 2, 10)), disposal=1, transparent=3,
             pixels=box(10, 10, 16, 3)),
    ])
    # More than 256 colours on the screen at once: the earlier ones take the
    # nearest colours there are.
    big = 64
    yield "over_256_colours", gif_file((big, big), GLOBAL, [
        dict(size=(big, big), colours=ramp(256, (0, 0, 0)), pixels=every_index(big, big, 256)),
        dict(size=(big, 32), colours=ramp(256, (2, 6, 10)), disposal=1, pixels=every_index(big, 32, 256, 7)),
    ])
    yield "loop_once_more", gif_file((W, H), GLOBAL, [full(0), full(4)], loop=1)
    yield "no_loop_count", gif_file((W, H), GLOBAL, [full(0), full(4), full(8)], loop=None)
    yield "fast_frames", gif_file((W, H), GLOBAL, [full(i, delay=2) for i in range(20)], loop=1)
    yield "slow_frames", gif_file((W, H), GLOBAL, [full(i, delay=1000) for i in range(2)])
    # Larger than the screen: reduced with --fit, partial frames in colours
    # of their own.
    yield "large", gif_file((400, 300), GLOBAL, [
        dict(size=(400, 300), pixels=pattern(400, 300, 16)),
        dict(size=(150, 120), at=(100, 60), colours=ramp(32, (200, 10, 10)), disposal=1, transparent=31,
             pixels=box(150, 120, 31, 31)),
        dict(size=(90, 200), at=(300, 90), colours=ramp(16, (10, 200, 10)), disposal=1, pixels=pattern(90, 200, 16, 3)),
    ])
    yield "pillow_encoded", pillow_encoded()
    magick = imagemagick_encoded()
    if magick:
        yield "imagemagick_encoded", magick


def scene(i, size=(48, 36)):
    im = Image.new("RGB", size, (20, 24, 90))
    draw = ImageDraw.Draw(im)
    draw.ellipse([i * 6, 6, i * 6 + 14, 20], fill=(250, 200, 0))
    draw.rectangle([0, size[1] - 6, size[0] - 1, size[1] - 1], fill=(0, 120 + 20 * i, 40))
    return im


def pillow_encoded():
    frames = [scene(i) for i in range(5)]
    path = os.path.join(OUT, "pillow_encoded.gif")
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=[40, 60, 80, 100, 120], loop=0,
                   disposal=[1, 1, 2, 1, 1])
    return open(path, "rb").read()


def imagemagick_encoded():
    """Frames that ImageMagick crops to what changed, with its own disposals."""
    sources = []
    for i in range(4):
        path = os.path.join(OUT, "scene%d.png" % i)
        scene(i).save(path)
        sources.append(path)
    target = os.path.join(OUT, "imagemagick_encoded.gif")
    try:
        subprocess.run(["convert", "-delay", "7", "-dispose", "none"] + sources + ["-layers", "Optimize", target],
                       check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    finally:
        for path in sources:
            os.remove(path)
    return open(target, "rb").read()


def write_frames(path, gif_path):
    im = Image.open(gif_path)
    with open(path, "wb") as out:
        out.write(b"%d %d %d\n" % (im.size[0], im.size[1], im.n_frames))
        for k in range(im.n_frames):
            im.seek(k)
            out.write(b"%d\n" % im.info.get("duration", 0))
            out.write(im.convert("RGBA").tobytes())


def still_of_frame(gif_path, k):
    """Pillow's frame k as a still picture of one image in exactly its colours."""
    im = Image.open(gif_path)
    im.seek(k)
    rgb = im.convert("RGB")
    colours = sorted(set(rgb.getdata()))
    assert len(colours) <= 256
    index = {c: i for i, c in enumerate(colours)}
    pixels = [index[c] for c in rgb.getdata()]
    return gif_file(rgb.size, colours, [dict(size=rgb.size, pixels=pixels)], loop=None)


OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
for name, data in cases():
    gif_path = os.path.join(OUT, name + ".gif")
    with open(gif_path, "wb") as f:
        f.write(data)
    write_frames(os.path.join(OUT, name + ".frames"), gif_path)
for name in ("partial_previous", "large"):
    with open(os.path.join(OUT, name + "_frame2.gif"), "wb") as f:
        f.write(still_of_frame(os.path.join(OUT, name + ".gif"), 2))
