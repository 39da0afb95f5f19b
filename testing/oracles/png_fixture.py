"""A small RGBA PNG whose pixels follow a formula the tests repeat, written
with zlib alone so the fixture does not depend on the engine's encoder.
Pixel (x, y), y counted from the top row: (40x + 10, 60y + 20, 200 - 10x - 10y, 255 - 30y)."""
import struct
import zlib


def pixel(x: int, y: int) -> bytes:
    return bytes((40 * x + 10, 60 * y + 20, 200 - 10 * x - 10 * y, 255 - 30 * y))


def png(width: int, height: int) -> bytes:
    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
