#!/usr/bin/env python3
"""Writes the binaries and the generated tests files of the bincheck cases.

Run it from anywhere; it writes next to itself. The files it writes are
committed, so the cases never depend on running it.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data if isinstance(data, bytes) else data.encode())


def byte_token(i, value):
    """The bytes of the long tests in every notation, in turn."""
    kind = i % 5
    if kind == 0:
        return "$%x" % value
    if kind == 1:
        return "%02X" % value  # upper case: "0b" would be the binary prefix
    if kind == 2:
        return "0x%x" % value
    if kind == 3:
        return "0d%d" % value
    return "0b" + format(value, "b")


write("four.bin", b"ABCD")
write("three.bin", b"ABC")
write("other", b"XY")
write("sub/four.bin", b"ABCD")

# Tags: a "<04" and a "<01" before their openers, two "01" pairs, an empty pair,
# an opener without a closer and "><" which closes one byte after it opens.
write("tags.bin", b"<04<01-01>AB<01-01>CDE<01-02>xyz<02-03>-04>-05><05-><><")

# Byte n at offset n, then six "A".
write("notation.bin", bytes(range(256)) + b"AAAAAA")

# 5000 bytes between 01 tags: more than twice the first test byte buffer.
# Steps of 7 never make "01>" or "<01" inside.
big = bytes((i * 7 + 3) & 255 for i in range(5000))
write("big.bin", b"01>" + big + b"<01")
tokens = [byte_token(i, v) for i, v in enumerate(big)]
wrong = list(tokens)
wrong[2048] = "$%x" % (big[2048] ^ 0x80)
wrong[4999] = "$%x" % (big[4999] ^ 0x01)
write("big.txt", "big.bin\n"
      "tags 01 START\n" + "\n".join(tokens) + "\nEND\n"
      "address -a 3 START\n" + "\n".join(wrong) + "\nEND\n")

# Tokens of 2047 characters are fine, 2048 are too long.
write("long.bin", b"a" * 2047)
write("long.txt", "long.bin\nt1 -y %s\nt2 -y %s\nt3 -y a\n" % ("a" * 2047, "a" * 2048))
write("long_byte.txt", "four.bin\nt1 -a 0 START A B %s END\nt2 -y A\n" % ("C" * 2048))
write("long_name.txt", "%s.bin\nt1 -y A\n" % ("n" * 2044))

# The tests text ends at its first NUL.
write("nul.txt", b"four.bin\nt1 -y A\x00\nt2 -y QQ\n")
