"""The contact sheet over small frames: every row filter read back, block means, the layout."""
import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import contact_sheet  # noqa: E402


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def encode(pixels, width, channels, kinds):
    """PNG bytes of the rows in pixels, row y filtered with kinds[y]."""
    stride, previous, raw = width * channels, None, b""
    for y, row in enumerate(pixels):
        prior = previous or bytes(stride)
        out = bytearray()
        for i, value in enumerate(row):
            a = row[i - channels] if i >= channels else 0
            b = prior[i]
            c = prior[i - channels] if i >= channels else 0
            predicted = [0, a, b, (a + b) >> 1, paeth(a, b, c)][kinds[y]]
            out.append((value - predicted) & 255)
        raw += bytes([kinds[y]]) + bytes(out)
        previous = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    colour = 2 if channels == 3 else 6
    header = struct.pack(">IIBBBBB", width, len(pixels), 8, colour, 0, 0, 0)
    return contact_sheet.PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


class ContactSheetTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_every_row_filter_reads_back(self):
        width = 5
        for channels in (3, 4):
            pixels = [bytes((x * 37 + y * 91 + c * 53 + x * y * 7) % 256 for x in range(width) for c in range(channels))
                      for y in range(5)]
            path = self.write(f"f{channels}.png", encode(pixels, width, channels, [0, 1, 2, 3, 4]))
            w, h, rows = contact_sheet.read_png(path)
            self.assertEqual((w, h), (width, 5))
            expected = [bytes(v for i, v in enumerate(row) if i % channels < 3) for row in pixels]
            self.assertEqual(rows, expected, channels)

    def test_shrink_takes_each_blocks_rounded_mean(self):
        rows = [bytes([0, 10, 200, 3, 11, 200, 9, 9, 9]), bytes([1, 12, 201, 4, 13, 201, 9, 9, 9]), bytes(9)]
        w, h, out = contact_sheet.shrink(3, 3, rows, 2)
        self.assertEqual((w, h), (1, 1))
        self.assertEqual(out, [bytes([2, 12, 201])])  # (0+3+1+4)/4 = 2, 46/4 = 11.5 -> 12, 802/4 = 200.5 -> 201

    def test_frames_are_laid_out_in_rows_with_a_gap(self):
        for frame, shade in ((0, 40), (7, 120), (12, 250)):
            self.write(f"frame{frame:05d}.png", encode([bytes([shade] * 12)] * 4, 4, 3, [0] * 4))
        out = os.path.join(self.folder.name, "sheet.png")
        contact_sheet.contact_sheet(out, self.folder.name, [0, 7, 12], scale=2, columns=2)
        w, h, rows = contact_sheet.read_png(out)
        gap = contact_sheet.GAP
        self.assertEqual((w, h), (2 * 2 + gap, 2 * 2 + gap))
        self.assertEqual(rows[0][0:3], bytes([40] * 3))
        self.assertEqual(rows[0][(2 + gap) * 3:(2 + gap) * 3 + 3], bytes([120] * 3))
        self.assertEqual(rows[2 + gap][0:3], bytes([250] * 3))
        self.assertEqual(rows[0][2 * 3:2 * 3 + 3], bytes(3))  # the gap stays black
        self.assertEqual(rows[2 + gap][(2 + gap) * 3:(2 + gap) * 3 + 3], bytes(3))  # no fourth frame

    def test_damaged_files_are_refused_with_a_reason(self):
        good = encode([bytes(6)] * 2, 2, 3, [0, 0])
        cases = {"not a PNG file": b"GIF89a" + bytes(20),
                 "truncated": good[:30],
                 "wrong size": good.replace(struct.pack(">II", 2, 2), struct.pack(">II", 2, 3), 1)}
        for reason, data in cases.items():
            path = self.write("bad.png", data)
            with self.assertRaises(ValueError) as raised:
                contact_sheet.read_png(path)
            self.assertIn(reason, str(raised.exception))
        self.assertEqual(contact_sheet.main([os.path.join(self.folder.name, "o.png"), self.folder.name, "3"]), 1)


if __name__ == "__main__":
    unittest.main()
