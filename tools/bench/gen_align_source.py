#!/usr/bin/env python3
"""Writes a source of about N lines that makes phase 1 look up addresses
all the time: .ALIGN directives outside and inside sections, label
differences inside sections and expressions of placed labels outside them.
Every one of these re-reads the data stream written so far, so the time of
a run shows whether that reading stays incremental.

    python3 tools/bench/gen_align_source.py 200000 > /tmp/align.asm
    bash tools/bench/time_align.sh          # runs it for growing sizes
"""
import sys

BANK_BYTES = 0x10000
OUTSIDE_BLOCK = [
    "o{n}:    .DB 1, 2, 3",
    "        .ALIGN 4",
    "p{n}:    .DW o{n}+1, p{n}-o{n}",
    "        .DSB 3, 0",
    "        .ALIGN 8",
]
OUTSIDE_BYTES = 16  # at most, from an 8-aligned start
SECTION_BLOCK = [
    "a{n}:    .DB 1",
    "        .ALIGN 2",
    "b{n}:    .DW b{n}-a{n}",
    "        .ALIGN 8",
    "c{n}:    .DL c{n}-a{n}, c{n}-b{n}",
    "        .ALIGN 4",
    "d{n}:    .DW d{n}-c{n}",
]
SECTION_BYTES = 18
BLOCKS_PER_SECTION = 50  # sections stay few: their own bookkeeping is not measured here


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    per_group = (len(OUTSIDE_BLOCK) + len(SECTION_BLOCK)) * BLOCKS_PER_SECTION + 2
    groups = lines // per_group + 1
    # A FREE section's bytes also move the address outside sections on.
    group_bytes = BLOCKS_PER_SECTION * (OUTSIDE_BYTES + SECTION_BYTES) + 8
    groups_per_bank = BANK_BYTES // group_bytes
    banks = groups // groups_per_bank + 1
    out = [
        "        .MEMORYMAP\n",
        "        SLOTSIZE $10000\n",
        "        DEFAULTSLOT 0\n",
        "        SLOT 0 $0000\n",
        "        .ENDME\n",
        "        .ROMBANKSIZE $10000\n",
        "        .ROMBANKS %d\n" % banks,
    ]
    n = 0
    for group in range(groups):
        if group % groups_per_bank == 0:
            out.append("        .BANK %d SLOT 0\n        .ORG 0\n" % (group // groups_per_bank))
        for k in range(BLOCKS_PER_SECTION):
            for template in OUTSIDE_BLOCK:
                out.append(template.format(n=n + k) + "\n")
        out.append('        .SECTION "s%d" FREE ALIGN 8\n' % group)
        for k in range(BLOCKS_PER_SECTION):
            for template in SECTION_BLOCK:
                out.append(template.format(n=n + k) + "\n")
        out.append("        .ENDS\n")
        n += BLOCKS_PER_SECTION
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
