#!/usr/bin/env python3
"""Writes a typical CP1610 program of about N lines to standard output:
a memory map, sections with labels, instructions, branches, immediates,
assignments and data. Used to measure the assembler's speed and memory.

    python3 tools/bench/gen_typical.py 200000 > /tmp/big.asm
"""
import sys

HEADER = """        .MEMORYMAP
        SLOTSIZE $10000
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $10000
        .ROMBANKS 1
        .BANK 0 SLOT 0
        .ORG 0
"""

BODY = [
    "loop{n}:  MVII    #$0100, R4      ; destination",
    "        MVII    #{v}, R1",
    "        MVI     value{m}, R2",
    "        ADDR    R1, R2",
    "        MVO@    R1, R4",
    "        DECR    R1",
    "        BNEQ    loop{n}",
    "value{n} = {v} + 3",
    "        CMPI    #value{n}, R2",
    "        JSR     R5, loop{m}",
    "table{n}: .DW    ${v:04X}, loop{n}, value{n}",
    "        .DB     1, 2, {b}, \"ok\"",
]


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    out = [HEADER]
    written = HEADER.count("\n")
    n = 0
    per_section = 400
    while written < lines:
        out.append('        .SECTION "s%d" FREE\n' % n)
        written += 1
        for i in range(per_section // len(BODY)):
            k = n * per_section + i
            for template in BODY:
                out.append(template.format(n=k, m=max(k - 1, 0), v=(k * 7) % 30000, b=k % 256) + "\n")
            written += len(BODY)
        out.append("        .ENDS\n")
        written += 1
        n += 1
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
