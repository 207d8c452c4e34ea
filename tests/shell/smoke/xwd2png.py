#!/usr/bin/env python3
# Converts an X window dump (xwd -root, 24/32 bits per pixel, ZPixmap) for the smoke test screenshot to PNG with the
# standard library only.
import struct, sys, zlib

data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
header_size, fmt, depth, width, height = h[0], h[2], h[3], h[4], h[5]
byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
red_mask, green_mask, blue_mask = h[14], h[15], h[16]
if bpp not in (24, 32):
    sys.exit('unsupported bits per pixel: %d' % bpp)
offset = header_size + ncolors * 12
step = bpp // 8
endian = '<' if byte_order == 0 else '>'
def shift(mask):
    s = 0
    while mask and not mask & 1:
        mask >>= 1; s += 1
    return s
rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
rows = bytearray()
for y in range(height):
    rows.append(0)
    line = data[offset + y * bpl: offset + y * bpl + width * step]
    for x in range(width):
        px = line[x * step: x * step + step]
        v = int.from_bytes(px, 'little' if byte_order == 0 else 'big')
        rows += bytes(((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs))
def chunk(t, b):
    return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(bytes(rows), 6)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
