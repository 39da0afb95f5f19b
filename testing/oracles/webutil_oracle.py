#!/usr/bin/env python3
"""Oracle of the utility library's tests: Python's own json module, integers
and hashlib answer what the C# code under test must agree with.

Usage: webutil_oracle.py MODE [ARGS]
  json-docs SEED COUNT   random documents, one a line: the UTF-8 text in hex,
                         then its tree in canonical form as a codec with 32-bit
                         and one with 64-bit integers decodes it
  json-canon             per line of stdin (UTF-8 text in hex): the canonical
                         tree json.loads reads, or "ERROR"
  bigint SEED COUNT      random pairs a b, then the results of + - * / % & | ^
                         << >> compare, unary - and ~ (X: outside 2240 bits)
  numtheory SEED COUNT   random cases of pow, gcd, pow(a, -1, m), Jacobi, isqrt
  numtheory-edges SEED COUNT
                         random cases past the common ones: pow(a, -1, m) of a
                         negative a or of one that leaves 1; pow under a modulus of 1089 to 1110 bits;
                         a negative value (the first line the most negative
                         one) and its decimal text; a negative value to root
  json-numbers SEED COUNT
                         random numbers of each C# integer type and decimal,
                         and the non-finite floats: type, value, JSON text
                         (null where JSON has no number for the value)
  roundtrip KEY          stdin: two lines, the served body and our text (hex);
                         "equal"/"differ", the MD5 of our text and its RC4 bytes

Canonical trees: n null, t/f booleans, i<decimal> integers, d<8 hex digits> a
32-bit float's bits, s<UTF-16-BE hex>. strings, [..] arrays, {key:value,..}
objects with keys in UTF-16 order. Integers are hex two's complement of 2240
bits where negative, plain hex otherwise.
"""
import decimal
import hashlib
import json
import math
import random
import struct
import sys

BITS = 2240
LOW, HIGH = -(1 << (BITS - 1)), (1 << (BITS - 1)) - 1


def canon_string(text):
    return "s" + text.encode("utf-16-be", "surrogatepass").hex() + "."


def canon(value, limit=None):
    if value is None:
        return "n"
    if value is True:
        return "t"
    if value is False:
        return "f"
    if isinstance(value, int):
        if limit is not None and not (-(1 << (limit - 1)) <= value < (1 << (limit - 1))):
            return canon_string(str(value))
        return "i%d" % value
    if isinstance(value, float):
        return "d" + struct.pack(">f", value).hex()
    if isinstance(value, str):
        return canon_string(value)
    if isinstance(value, list):
        return "[" + ",".join(canon(v, limit) for v in value) + "]"
    keys = sorted(value, key=lambda k: k.encode("utf-16-be", "surrogatepass"))
    return "{" + ",".join(canon_string(k) + ":" + canon(value[k], limit) for k in keys) + "}"


def random_text(rng):
    pools = ["abcxyz", " \t\n\"\\/", "\u00e9\u4e2d\u20ac", "\U0001F600\U00010348", "\x00\x1f\x7f"]
    return "".join(rng.choice(rng.choice(pools)) for _ in range(rng.randrange(0, 12)))


def random_value(rng, depth):
    kind = rng.randrange(8 if depth < 4 else 5)
    if kind == 0:
        return rng.choice([None, True, False])
    if kind == 1:
        # Mostly 32-bit, some 64-bit, a few beyond.
        return rng.choice([rng.randrange(-2**31, 2**31), rng.randrange(-2**63, 2**63),
                           rng.randrange(2**64, 2**80)])
    if kind == 2:
        # Exact in a 32-bit float and written with a decimal point.
        value = rng.randrange(-2**20, 2**20) / 2 ** rng.randrange(0, 10)
        return value if value != 0 else 0.0
    if kind in (3, 4):
        return random_text(rng)
    if kind == 5 or kind == 6:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(0, 5))]
    return {random_text(rng): random_value(rng, depth + 1) for _ in range(rng.randrange(0, 5))}


def json_docs(seed, count):
    rng = random.Random(seed)
    for _ in range(count):
        value = {"doc": random_value(rng, 0)} if rng.random() < 0.5 else random_value(rng, 0)
        text = json.dumps(value, ensure_ascii=rng.random() < 0.5, indent=rng.choice([None, 2]))
        print(text.encode("utf-8", "surrogatepass").hex(), canon(value, 32), canon(value, 64))


def json_canon():
    for line in sys.stdin:
        try:
            print(canon(json.loads(bytes.fromhex(line.strip()).decode("utf-8"))))
        except ValueError:
            print("ERROR")
        sys.stdout.flush()


def big_hex(value):
    if value is None:
        return "X"
    return "%X" % (value % (1 << BITS))


def checked(value):
    return value if LOW <= value <= HIGH else None


def truncated_divide(a, b):
    q = abs(a) // abs(b)
    q = -q if (a < 0) != (b < 0) else q
    return q, a - q * b


def random_big(rng):
    bits = rng.randrange(0, BITS)
    value = rng.getrandbits(bits) if bits else 0
    return -value if rng.random() < 0.5 else value


def bigint(seed, count):
    rng = random.Random(seed)
    out = sys.stdout
    for _ in range(count):
        a, b = random_big(rng), random_big(rng)
        if b == 0:
            b = 1
        shift = rng.randrange(0, BITS + 40)
        q, r = truncated_divide(a, b)
        wrapped = (a << shift) % (1 << BITS)
        if wrapped > HIGH:
            wrapped -= 1 << BITS
        results = [checked(a + b), checked(a - b), checked(a * b), checked(q), r, a & b, a | b, a ^ b,
                   wrapped, a >> shift, checked(-a), ~a]
        out.write("%s %s %d %s %d\n" % (big_hex(a), big_hex(b), shift, " ".join(big_hex(x) for x in results),
                                        (a > b) - (a < b)))


def jacobi(a, n):
    a %= n
    result = 1
    while a:
        while a % 2 == 0:
            a //= 2
            if n % 8 in (3, 5):
                result = -result
        a, n = n, a
        if a % 4 == 3 and n % 4 == 3:
            result = -result
        a %= n
    return result if n == 1 else 0


def numtheory(seed, count):
    rng = random.Random(seed)
    for _ in range(count):
        m = rng.getrandbits(rng.randrange(2, 1024)) | 1
        m = max(m, 3)
        base = rng.getrandbits(rng.randrange(1, 1024))
        exponent = rng.getrandbits(rng.randrange(1, 1024))
        a = rng.randrange(2, m) if m > 2 else 2
        other = rng.getrandbits(rng.randrange(1, 2200))
        inverse = pow(a, -1, m) if math.gcd(a, m) == 1 else None
        square = rng.getrandbits(rng.randrange(1, 2200))
        print(" ".join([big_hex(m), big_hex(base), big_hex(exponent), big_hex(pow(base, exponent, m)),
                        big_hex(a), big_hex(other), big_hex(math.gcd(a * 7919, other)), big_hex(inverse),
                        str(jacobi(a, m)), big_hex(square), big_hex(math.isqrt(square))]))


def numtheory_edges(seed, count):
    rng = random.Random(seed)
    for n in range(count):
        m = max(rng.getrandbits(rng.randrange(2, 1024)) | 1, 3)
        a = -rng.getrandbits(rng.randrange(1, 1100)) or -1
        if n % 4 == 1:
            # One past a multiple of the modulus, either side of zero (1 itself first).
            a = 1 if n == 1 else m * rng.randrange(-(1 << 64), 1 << 64) + 1
        inverse = pow(a, -1, m) if math.gcd(a, m) == 1 else None
        wide = rng.getrandbits(1110 - 1089) | (1 << rng.randrange(1088, 1110))
        base = rng.randrange(0, wide)
        exponent = 0 if n % 5 == 0 else rng.getrandbits(rng.randrange(1, 64))
        negative = LOW if n == 0 else -rng.getrandbits(rng.randrange(1, BITS - 1)) or -1
        root = -rng.getrandbits(rng.randrange(1, BITS - 1)) or -1
        print(" ".join([big_hex(m), big_hex(a), big_hex(inverse), big_hex(wide), big_hex(base), big_hex(exponent),
                        big_hex(pow(base, exponent, wide)), big_hex(negative), str(negative), big_hex(root)]))


INTEGER_TYPES = [("sbyte", 8, True), ("byte", 8, False), ("short", 16, True), ("ushort", 16, False),
                 ("int", 32, True), ("uint", 32, False), ("long", 64, True), ("ulong", 64, False)]
DECIMAL_MAX = (1 << 96) - 1


def json_numbers(seed, count):
    rng = random.Random(seed)
    for name, bits, signed in INTEGER_TYPES:
        low, high = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if signed else (0, (1 << bits) - 1)
        for value in [low, high, 0] + [rng.randint(low, high) for _ in range(count)]:
            print("%s %d %s" % (name, value, json.dumps(value)))
    for n in range(count + 2):
        coefficient = DECIMAL_MAX if n == 0 else rng.randrange(1, DECIMAL_MAX >> rng.randrange(0, 96))
        scale = 0 if n == 0 else rng.randrange(0, 7)
        sign = -1 if n == 1 or rng.random() < 0.5 else 1
        value = decimal.Decimal(sign * coefficient).scaleb(-scale, decimal.Context(prec=40))
        # Plain notation, as the codec writes a decimal: never an exponent.
        text = format(value, "f")
        print("decimal %s %s" % (text, text))
    for name in ("float", "double"):
        for value in (math.nan, math.inf, -math.inf):
            print("%s %s %s" % (name, {"nan": "NaN", "inf": "Infinity", "-inf": "-Infinity"}[repr(value)],
                               json.dumps(value if math.isfinite(value) else None)))


def rc4(data, key):
    s, j = list(range(256)), 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def roundtrip(key):
    served = bytes.fromhex(sys.stdin.readline().strip())
    ours = bytes.fromhex(sys.stdin.readline().strip())
    same = json.loads(served) == json.loads(ours)
    print("equal" if same else "differ", hashlib.md5(ours).hexdigest(), rc4(ours, key.encode("utf-8")).hex())


def main():
    mode = sys.argv[1]
    if mode == "json-docs":
        json_docs(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "json-canon":
        json_canon()
    elif mode == "bigint":
        bigint(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "numtheory":
        numtheory(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "numtheory-edges":
        numtheory_edges(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "json-numbers":
        json_numbers(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "roundtrip":
        roundtrip(sys.argv[2])
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
