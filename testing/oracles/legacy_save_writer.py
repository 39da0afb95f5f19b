#!/usr/bin/env python3
"""Writes what the game's password cipher and legacy save reader must read:
key streams derived with hashlib, ciphertext made by `openssl enc`, and
entries of the older save format. One command a line on standard input, one
hex answer a line on standard output ("-" is no bytes):

  derive <password hex> <salt hex> <count>        the first count stream bytes
  encrypt <aes128|aes192|aes256|des3> <password hex> <salt hex> <plain hex>
  entry <tag hex> <header hex> <value hex> <trailer hex>   one legacy entry
  png <width> <height>                                     the fixture PNG (png_fixture.py)
"""
import hashlib
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache files beside the sources
import png_fixture  # noqa: E402


def stream(password: bytes, salt: bytes, count: int) -> bytes:
    base = hashlib.sha1(password + salt).digest()
    for _ in range(98):
        base = hashlib.sha1(base).digest()
    out = hashlib.sha1(base).digest()
    k = 1
    while len(out) < count:
        out += hashlib.sha1(str(k).encode() + base).digest()
        k += 1
    return out[:count]


CIPHERS = {"aes128": ("aes-128-cbc", 16, 16), "aes192": ("aes-192-cbc", 24, 16),
           "aes256": ("aes-256-cbc", 32, 16), "des3": ("des-ede-cbc", 16, 8)}


def encrypt(kind: str, password: bytes, salt: bytes, plain: bytes) -> bytes:
    name, key_length, iv_length = CIPHERS[kind]
    derived = stream(password, salt, key_length + iv_length)
    key, iv = derived[:key_length], derived[key_length:]
    run = subprocess.run(["openssl", "enc", "-" + name, "-K", key.hex(), "-iv", iv.hex(), "-nosalt"],
                         input=plain, stdout=subprocess.PIPE, check=True)
    return run.stdout


def seven_bit(n: int) -> bytes:
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def entry(tag: bytes, header: bytes, value: bytes, trailer: bytes) -> bytes:
    body = header + value + trailer
    return b"\x7e" + seven_bit(len(tag)) + tag + len(body).to_bytes(4, "little", signed=True) + body


def hexbytes(text: str) -> bytes:
    # "-" stands for no bytes.
    return b"" if text == "-" else bytes.fromhex(text)


def main() -> None:
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "derive":
            print(stream(hexbytes(parts[1]), hexbytes(parts[2]), int(parts[3])).hex())
        elif parts[0] == "encrypt":
            print(encrypt(parts[1], hexbytes(parts[2]), hexbytes(parts[3]), hexbytes(parts[4])).hex())
        elif parts[0] == "png":
            print(png_fixture.png(int(parts[1]), int(parts[2])).hex())
        elif parts[0] == "entry":
            print(entry(*[hexbytes(p) for p in parts[1:5]]).hex())
        else:
            sys.exit("unknown command " + parts[0])
        sys.stdout.flush()


if __name__ == "__main__":
    main()
