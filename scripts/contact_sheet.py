#!/usr/bin/env python3
"""Puts frames the player wrote (-write-frames) side by side in one small PNG.

    python3 scripts/contact_sheet.py <out.png> <frames folder> <frame>... [--scale N] [--columns C]

Each named frame (its number: 30 reads frame00030.png) is shrunk by N (4 by
default), each thumbnail pixel the mean of its N x N block, and laid out in
rows of C (every frame in one row by default) on black with a 2-pixel gap.
Only the standard library: the player writes 8-bit RGB or RGBA PNG files,
not interlaced, which is all this reads.
"""
import argparse
import os
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
GAP = 2


def read_png(path):
    """Returns (width, height, rows), each row a bytes of RGB triples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != PNG_SIGNATURE:
        raise ValueError(f"{path}: not a PNG file")
    pos, width, height, channels, compressed, ended = 8, 0, 0, 0, [], False
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError(f"{path}: truncated chunk")
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            compressed.append(body)
        elif kind == b"IEND":
            ended = True
            break
    if channels == 0 or not ended:
        raise ValueError(f"{path}: truncated file (no header or no end)")
    raw = zlib.decompress(b"".join(compressed))
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{path}: image data of the wrong size")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        unfilter(kind, line, previous, channels, path)
        rows.append(bytes(line) if channels == 3 else bytes(b for i, b in enumerate(line) if i % 4 != 3))
        previous = line
    return width, height, rows


def unfilter(kind, line, previous, bpp, path):
    n = len(line)
    if kind == 0:
        return
    if kind == 1:
        for i in range(bpp, n):
            line[i] = (line[i] + line[i - bpp]) & 255
    elif kind == 2:
        for i in range(n):
            line[i] = (line[i] + previous[i]) & 255
    elif kind == 3:
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(n):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    else:
        raise ValueError(f"{path}: unknown row filter {kind}")


def shrink(width, height, rows, scale):
    """Each output pixel the rounded mean of a scale x scale block (a partial edge block is dropped)."""
    out_w, out_h = width // scale, height // scale
    area = scale * scale
    out = []
    for oy in range(out_h):
        sums = [0] * (out_w * 3)
        for row in rows[oy * scale:(oy + 1) * scale]:
            for ox in range(out_w):
                base = ox * scale * 3
                for c in range(3):
                    sums[ox * 3 + c] += sum(row[base + c:base + scale * 3:3])
        out.append(bytes((s + area // 2) // area for s in sums))
    return out_w, out_h, out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(PNG_SIGNATURE)
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def contact_sheet(out_path, folder, frames, scale=4, columns=0):
    thumbs = []
    for frame in frames:
        path = os.path.join(folder, f"frame{frame:05d}.png")
        thumbs.append(shrink(*read_png(path), scale))
    columns = columns or len(thumbs)
    cell_w = max(t[0] for t in thumbs)
    cell_h = max(t[1] for t in thumbs)
    sheet_rows = (len(thumbs) + columns - 1) // columns
    width = columns * cell_w + (columns - 1) * GAP
    height = sheet_rows * cell_h + (sheet_rows - 1) * GAP
    canvas = [bytearray(width * 3) for _ in range(height)]
    for index, (w, h, rows) in enumerate(thumbs):
        x0 = (index % columns) * (cell_w + GAP)
        y0 = (index // columns) * (cell_h + GAP)
        for y in range(h):
            canvas[y0 + y][x0 * 3:(x0 + w) * 3] = rows[y]
    write_png(out_path, width, height, [bytes(r) for r in canvas])


def main(argv):
    parser = argparse.ArgumentParser(description="Frames the player wrote, shrunk and side by side in one PNG.")
    parser.add_argument("out")
    parser.add_argument("folder")
    parser.add_argument("frames", nargs="+", type=int)
    parser.add_argument("--scale", type=int, default=4)
    parser.add_argument("--columns", type=int, default=0)
    args = parser.parse_args(argv)
    if args.scale < 1 or args.columns < 0 or min(args.frames) < 0:
        parser.error("scale must be 1 or more, columns and frame numbers 0 or more")
    try:
        contact_sheet(args.out, args.folder, args.frames, args.scale, args.columns)
    except (OSError, ValueError, zlib.error) as error:
        print(f"contact_sheet.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
