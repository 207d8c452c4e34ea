#!/usr/bin/env python3
# Converts an X window dump (xwd, 24/32 bits per pixel, ZPixmap) to PNG with the standard library only.
#   xwd2png.py ROOT.xwd OUT.png [WINDOW.xwd X Y ...]
# Each further window dump is laid over the root picture at its place on the screen, in the order
# given (lowest window first). The virtual display's root picture can leave a dialog's inside
# black while the dialog's own dump holds what it shows, so screenshots lay each window on top.
import struct, sys, zlib


def read_xwd(path):
    data = open(path, 'rb').read()
    h = struct.unpack('>25I', data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    red_mask, green_mask, blue_mask = h[14], h[15], h[16]
    if bpp not in (24, 32):
        sys.exit('unsupported bits per pixel: %d' % bpp)
    offset = header_size + ncolors * 12
    step = bpp // 8
    order = 'little' if byte_order == 0 else 'big'

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = data[offset + y * bpl: offset + y * bpl + width * step]
        row = bytearray()
        for x in range(width):
            v = int.from_bytes(line[x * step: x * step + step], order)
            row += bytes(((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs))
        rows.append(row)
    return width, height, rows


def lay_over(base, top, left, upper):
    width, height, rows = base
    tw, th, trows = top
    for y in range(max(0, upper), min(height, upper + th)):
        x0, x1 = max(0, left), min(width, left + tw)
        if x0 < x1:
            src = trows[y - upper]
            rows[y][x0 * 3:x1 * 3] = src[(x0 - left) * 3:(x1 - left) * 3]


def write_png(picture, path):
    width, height, rows = picture
    raw = b''.join(b'\x00' + bytes(r) for r in rows)

    def chunk(t, b):
        return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


if __name__ == '__main__':
    if len(sys.argv) < 3 or (len(sys.argv) - 3) % 3:
        sys.exit('usage: xwd2png.py ROOT.xwd OUT.png [WINDOW.xwd X Y ...]')
    picture = read_xwd(sys.argv[1])
    extra = sys.argv[3:]
    for i in range(0, len(extra), 3):
        lay_over(picture, read_xwd(extra[i]), int(extra[i + 1]), int(extra[i + 2]))
    write_png(picture, sys.argv[2])
