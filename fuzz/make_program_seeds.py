#!/usr/bin/python3
"""Makes seed inputs for program_fuzz: pictures with key scripts that reach
every screen of the program.

Usage: make_program_seeds.py DIRECTORY

Each seed is a GIF file, a key script, the script's length in two bytes
(little-endian) and a set-up byte, as program_fuzz.cpp describes. The
pictures are the samples and a few files of the GIF corpus; the set-up
byte's bits are named below as that file names them.
"""
import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, "..", "samples")
CORPUS = os.path.join(HERE, "corpus")

# Set-up bits.
NAME_LOWER, NAME_DOTS, NAME_LONG = 1, 2, 3
LESS_MEMORY, NO_SCREEN_COPY, FIT = 1 << 2, 2 << 2, 3 << 2
NO_VGA = 0x10
BLOCK_FIRST_PLOT, BLOCK_SECOND_PLOT = 0x20, 0x40
OPEN_AT_START = 0x80

ENTER, ESC, BACKSPACE = b"\r", b"\x1b", b"\x08"


def ext(scan):
    return bytes([0, scan])


HOME, UP, PGUP, LEFT, RIGHT, END, DOWN, PGDN = (ext(c) for c in (0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51))
F9, F10 = ext(0x43), ext(0x44)

# From the file list to the picture (A.GIF is the first entry), and back out.
SHOW = ENTER + b" "
LEAVE = ESC + ESC

PALETTE_KEYS = b"gG+-+-wWcCpPrR8G8CPP8R+-8c"
EDITOR = b"E" + b"+-W" + b"M" * 3 + b"+RGB-+BRG" + b"K" * 5 + b"C8W8" + b"M" * 40 + b"+-" + b"e"
ZOOM = (b"Z" + b"++++" + b"+" + b"8246" + UP + DOWN + LEFT + RIGHT + HOME + END + PGUP + PGDN +
        b"--" + b"+" + b"6666" + b"Z")
ZOOM_OUT = b"Z" + b"-"
PLOT_DEFAULTS = b"D" + ENTER + ENTER + b" " + b" "
PLOT_CHANGED = b"D" + b"xx" + ENTER + b"y" + ENTER + b" " + b" "
PLOT_ONE_PEN = b"D" + b"xxxxxxxxxx" + ENTER + b"yyy" + ENTER + b" " + b" "
PLOT_ABORTED = b"D" + ENTER + ENTER + ESC
PLOT_AFTER_EIGHT = b"8" + b"D" + ENTER + b"z" + ENTER + b" " + b" " + b"C"

SCRIPTS = {
    "list": b"",
    "list-moves": DOWN + DOWN + UP + RIGHT + LEFT + END + HOME + PGDN + PGUP + ESC,
    "information": ENTER,
    "information-escape": ENTER + ESC + ESC,
    "picture": SHOW + LEAVE,
    "palette": SHOW + PALETTE_KEYS + LEAVE,
    "extended-in-picture": ENTER + DOWN + HOME + ext(0x52) + F9 + DOWN + LEAVE,
    "editor": SHOW + EDITOR + LEAVE,
    "zoom": SHOW + ZOOM + LEAVE,
    "zoom-out": SHOW + ZOOM_OUT + LEAVE,
    "plot": SHOW + PLOT_DEFAULTS + LEAVE,
    "plot-changed": SHOW + PLOT_CHANGED + PLOT_DEFAULTS + LEAVE,
    "plot-one-pen": SHOW + PLOT_ONE_PEN + LEAVE,
    "plot-aborted": SHOW + PLOT_ABORTED + LEAVE,
    "plot-eight": SHOW + PLOT_AFTER_EIGHT + LEAVE,
    "everything": SHOW + PALETTE_KEYS + EDITOR + ZOOM + PLOT_CHANGED + b"gZ+Z" + LEAVE,
    "two-pictures": SHOW + b"G" + ESC + SHOW + b"R" + LEAVE,
    "empty-file": RIGHT + ENTER,
    "folder": RIGHT + RIGHT + ENTER,
    "directory-empty": b"D" + b"SUB" + ENTER + b" " + b".." + ENTER + SHOW + LEAVE,
    "directory-empty-escape": b"d" + b"SUB" + ENTER + ESC,
    "directory-refused": b"D" + b"NOWHERE" + ENTER + b"D" + b"/" + ENTER + b"D" + b"SUX" + BACKSPACE + b"B" + ENTER + ESC,
    "directory-many": b"D" + b"MANY" + ENTER + DOWN * 3 + END + PGUP + RIGHT * 5 + PGDN + UP + ENTER,
    "directory-typed-extended": b"D" + F9 + b"S" + ext(0x4B) + b"UB" + ENTER + ESC,
    "directory-long": b"D" + b"x" * 40 + b"\x80\xff" + ENTER + ESC,
}

# Scripts worth trying with each set-up other than the plain one.
SETUP_SCRIPTS = {
    LESS_MEMORY: ["information", "zoom", "editor", "plot"],
    NO_SCREEN_COPY: ["information", "zoom", "editor", "plot", "palette"],
    NO_VGA: ["picture"],
    NAME_LOWER: ["plot", "list"],
    NAME_DOTS: ["plot"],
    NAME_LONG: ["plot", "list", "information"],
    BLOCK_FIRST_PLOT: ["plot"],
    BLOCK_SECOND_PLOT: ["plot-one-pen", "plot"],
    OPEN_AT_START: ["list", "information-escape", "palette"],
}

# Scripts for the larger pictures reduced to fit the 256-colour screen.
FIT_SCRIPTS = ["information", "palette", "zoom", "editor", "plot"]


def seed(picture, script, setup=0):
    return picture + script + len(script).to_bytes(2, "little") + bytes([setup])


def pictures():
    found = {}
    for name in sorted(os.listdir(SAMPLES)):
        if name.upper().endswith(".GIF"):
            with open(os.path.join(SAMPLES, name), "rb") as f:
                found[name] = f.read()
    # The smallest corpus files: quick to decode, and many kinds of header.
    corpus = sorted(os.listdir(CORPUS), key=lambda n: os.path.getsize(os.path.join(CORPUS, n)))
    for name in corpus[:12]:
        with open(os.path.join(CORPUS, name), "rb") as f:
            found[name] = f.read()
    found["bad-signature"] = b"PNG89a" + found["CHECKER.GIF"][6:]
    found["truncated"] = found["CHECKER.GIF"][:400]
    return found


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seeds = []
    all_pictures = pictures()
    for name, picture in all_pictures.items():
        sample = name.upper().endswith(".GIF")
        for script_name, script in SCRIPTS.items():
            if sample or script_name in ("palette", "everything", "information"):
                seeds.append(seed(picture, script))
    checker = all_pictures["CHECKER.GIF"]
    sunset = all_pictures["SUNSET.GIF"]
    for setup, names in SETUP_SCRIPTS.items():
        for script_name in names:
            for picture in (checker, sunset):
                seeds.append(seed(picture, SCRIPTS[script_name], setup))
    for script_name in FIT_SCRIPTS:
        seeds.append(seed(all_pictures["MANDEL.GIF"], SCRIPTS[script_name], FIT))
    # A key typed before the picture is ready stops the doubled copy early.
    seeds.append(seed(sunset, ENTER + DOWN + b"Z+-Z" + LEAVE))
    for data in seeds:
        with open(os.path.join(out, hashlib.sha1(data).hexdigest()), "wb") as f:
            f.write(data)
    print(f"{len(seeds)} seeds in {out}")


if __name__ == "__main__":
    main()
