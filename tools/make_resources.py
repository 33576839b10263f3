#!/usr/bin/env python3
"""Draws the program's icons and the donation button bitmap into res/.

Run from the repository root: python3 tools/make_resources.py
The output is committed; this script is only needed to change the pictures.
"""
import struct
from pathlib import Path

RES = Path(__file__).resolve().parent.parent / "res"

# The standard 16-colour palette, as (r, g, b).
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DGREY, GREY, WHITE = 0, 8, 7, 15
BLUE, CYAN, GREEN, YELLOW, RED, MAGENTA = 12, 14, 10, 11, 9, 13
TRANSPARENT = None


def icon_image(pixels):
    """One 4-bit icon image (BITMAPINFOHEADER, palette, XOR and AND masks)."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE16)
    xor_row = (size * 4 + 31) // 32 * 4
    and_row = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bottom-up
        line = bytearray(xor_row)
        bits = bytearray(and_row)
        for x, p in enumerate(row):
            value = 0 if p is TRANSPARENT else p
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
            if p is TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def write_icon(name, images):
    blobs = [icon_image(p) for p in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for pixels, blob in zip(images, blobs):
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    (RES / name).write_bytes(out + b"".join(blobs))


def canvas(size, fill=TRANSPARENT):
    return [[fill] * size for _ in range(size)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        img[y0][x] = img[y1][x] = colour
    for y in range(y0, y1 + 1):
        img[y][x0] = img[y][x1] = colour


# The sizes Windows asks for between 100% and 200% (96 to 192 dpi): the small
# icon (list, tray, title bars) and the big one (Alt+Tab, Explorer, the Links
# dialog). At 96 dpi only the 16 x 16 and 32 x 32 images are used.
SMALL_SIZES = [16, 20, 24, 32]
BIG_SIZES = [32, 40, 48, 64]

# Per size: frame thickness, bar width, gap between bars, the first bar's x,
# and the rows of the highest bar (top, bottom). 16 is the original drawing;
# 32 is it with every pixel doubled; 20 and 24 are drawn for their own grid.
PRIORITY_GEOMETRY = {
    16: (1, 1, 1, 2, 2, 13),
    20: (1, 1, 2, 2, 2, 17),
    24: (1, 2, 1, 3, 3, 20),
    32: (2, 2, 2, 4, 4, 27),
}


def priority_icon(level, size=16):
    """Six bars in a frame; `level` + 1 of them lit, in the level's colour."""
    colours = [BLUE, CYAN, GREEN, YELLOW, RED, MAGENTA]
    thickness, width, gap, left, top, bottom = PRIORITY_GEOMETRY[size]
    img = canvas(size)
    rect(img, 0, 0, size - 1, size - 1, GREY)
    for t in range(thickness):
        frame(img, t, t, size - 1 - t, size - 1 - t, BLACK)
    tallest = bottom - top + 1
    for bar in range(6):
        x = left + bar * (width + gap)
        height = ((bar + 1) * tallest + 3) // 6  # rounded sixths of the tallest
        lit = bar <= level
        rect(img, x, bottom - height + 1, x + width - 1, bottom, colours[level] if lit else DGREY)
    return img


def app_icon(size):
    """A rising bar chart with an arrow, on a white rounded square."""
    img = canvas(size)
    s = size / 32.0
    rect(img, 1, 1, size - 2, size - 2, WHITE)
    for t in range(max(1, size // 32)):  # a thicker frame from 64 on
        frame(img, 1 + t, 1 + t, size - 2 - t, size - 2 - t, BLACK)
    colours = [BLUE, GREEN, YELLOW, RED]
    for i, colour in enumerate(colours):
        x0 = int((5 + i * 6) * s)
        x1 = int((9 + i * 6) * s)
        top = int((22 - i * 5) * s)
        rect(img, x0, top, max(x0, x1 - 1), size - 4, colour)
    for i in range(int(6 * s)):  # the arrow head of the highest bar
        rect(img, size - 5 - i, int(4 * s) + i, size - 5, int(4 * s) + i, RED)
    return img


# A 3 x 5 pixel font for the button text.
FONT = {
    "D": ["110", "101", "101", "101", "110"],
    "O": ["111", "101", "101", "101", "111"],
    "N": ["101", "111", "111", "111", "101"],
    "A": ["010", "101", "111", "101", "101"],
    "T": ["111", "010", "010", "010", "010"],
    "E": ["111", "100", "110", "100", "111"],
}


def donate_bitmap():
    """62 x 31 pixels, 8 bits per pixel: a gold button with DONATE on it."""
    width, height = 62, 31
    palette = [(0, 0, 0), (255, 196, 57), (255, 236, 170), (0, 48, 135), (160, 120, 20)]
    px = [[1] * width for _ in range(height)]
    for x in range(width):
        px[0][x] = px[height - 1][x] = 4
    for y in range(height):
        px[y][0] = px[y][width - 1] = 4
    for y in range(1, 8):
        for x in range(1, width - 1):
            px[y][x] = 2
    text = "DONATE"
    scale = 2
    text_width = len(text) * 4 * scale - scale
    x0 = (width - text_width) // 2
    y0 = (height - 5 * scale) // 2
    for i, ch in enumerate(text):
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            px[y0 + row * scale + dy][x0 + (i * 4 + col) * scale + dx] = 3
    stride = (width + 3) // 4 * 4
    pixels = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(px))
    colours = palette + [(0, 0, 0)] * (256 - len(palette))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    (RES / "donate.bmp").write_bytes(header + info + table + pixels)


def main():
    app_sizes = sorted(set(SMALL_SIZES + BIG_SIZES), reverse=True)
    write_icon("app.ico", [app_icon(size) for size in app_sizes])
    names = ["idle", "below_normal", "normal", "above_normal", "high", "realtime"]
    for level, name in enumerate(names):
        write_icon(f"priority_{name}.ico", [priority_icon(level, size) for size in SMALL_SIZES])
    donate_bitmap()


if __name__ == "__main__":
    main()
