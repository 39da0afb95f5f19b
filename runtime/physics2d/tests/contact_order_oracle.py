#!/usr/bin/env python3
"""The contact record table's order, computed from its rules alone: pairs of
instance IDs (first the smaller) are inserted in the order given as
arguments ("a,b"); the pairs are printed in the order a report visits them.

Buckets: a power of two from 32; the empty key and the deleted key mark
free buckets; before an insert the table is rebuilt (live pairs only, in
bucket order) at the smallest power of two from the current size whose half
exceeds the live pairs plus one, once the pairs with deleted markers plus the
new one exceed half the buckets. Probing starts at hash & (buckets - 1) and
steps by 1, 2, 3 ... (triangular)."""
import sys

M = 0xFFFFFFFF


def pair_hash(a, b):
    h = (a + 0x7ED55D16 + (a << 12)) & M
    h = (h ^ b ^ 0xC761C23C ^ (h >> 19)) & M
    g = (h * 33 + 0x165667B1) & M
    h = ((h * 33 + 0xE9F8CC1D) ^ (g << 9)) & M
    return h


def place(buckets, key):
    mask = len(buckets) - 1
    pos = pair_hash(*key) & mask
    step = 0
    while buckets[pos] is not None:
        if buckets[pos] == key:
            return
        step += 1
        pos = (pos + step) & mask
    buckets[pos] = key


def insert_all(pairs):
    buckets = [None] * 32
    count = 0
    for key in pairs:
        if count + 1 > len(buckets) // 2:
            size = len(buckets)
            while not (count + 1 < size // 2):
                size *= 2
            old = [k for k in buckets if k is not None]
            buckets = [None] * size
            for k in old:
                place(buckets, k)
        place(buckets, key)
        count += 1
    return [k for k in buckets if k is not None]


if __name__ == "__main__":
    pairs = [tuple(int(x) for x in arg.split(",")) for arg in sys.argv[1:]]
    for a, b in insert_all(pairs):
        print("%d,%d" % (a, b))
