#!/usr/bin/env python3
"""Writes the typical CP1610 program used to measure the assembler's speed
and memory, sized by one parameter: the number of source lines.

    python3 tools/bench/gen_program.py LINES OUTDIR [--single]

At 200,000 lines the program has the shape of a real cartridge:
- OUTDIR/main.asm: a paged memory map (a fixed slot for the main bank and a
  window slot through which the module banks are seen), one 4K-word ROM bank
  per module, .EQU constants, the one macro of the program, a main routine
  that calls every module, and an .INCLUDE per module;
- OUTDIR/modNNN.asm: 97 module files, each a section in its own bank with
  about 100 routines of 20 lines: two labels (the routine and a child label
  "@loop"), branches forward (to the next routine) and back (to "@loop"), a
  call into another module, immediates with .EQU constants, a call of the
  macro with a register argument written as a string, .DW tables (labels
  and label+1 among the values) and a zero-ended string.
That gives about 10,000 macro calls, 20,000 labels and 390,000 words. The
module count grows with LINES (97 per 200,000 lines), so every size keeps
the same mix; each module fills at most 4,056 of its bank's 4,096 words.

With --single the modules are written into OUTDIR/single.asm in place of
their .INCLUDE lines: the same program as one file.
"""
import os
import sys

BLOCK_LINES = 20
MAX_BLOCKS = 104  # 104 routines of 39 words = 4,056 words, inside a 4K-word bank


def routine(k, f, blocks, modules):
    """One routine of module k: 20 lines, 39 words."""
    name = "m%d_f%d" % (k, f)
    following = "m%d_f%d" % (k, f + 1) if f + 1 < blocks else "m%d_end" % k
    callee_module = (k * 31 + f * 7 + 1) % modules
    callee = "m%d_f%d" % (callee_module, (f * 13) % blocks)
    v = (k * 1009 + f * 97) % 0x10000
    return [
        "%s:  MVII    #M%d_BASE+%d, R4" % (name, k, f % 64),
        '        LOADR   %d, "R%d"' % (v % 1000, 1 + f % 3),
        "@loop:  MVI@    R4, R2",
        "        ADDR    R2, R1",
        "        CMPI    #C%d, R1" % (f % 8),
        "        BEQ     %s" % following,
        "        DECR    R3",
        "        BNEQ    @loop",
        "        JSR     R5, %s" % callee,
        "        MVO@    R1, R4",
        "        SLR     R1, 2",
        "        MVII    #$%04X, R2" % v,
        "        SUBR    R2, R1",
        "        BPL     @loop",
        "        TSTR    R0",
        "        XORI    #M%d_MASK, R0" % k,
        "        MOVR    R5, R7",
        "        .DW     $%04X, %s, %s+1, C%d" % (v ^ 0x5A5A, name, name, f % 8),
        "        .DW     %d, %d, M%d_BASE" % (f, (v * 3) % 65536, k),
        '        .DB     "s%03d%03d", 0' % (k % 1000, f),
    ]


def module(k, blocks, modules):
    out = [
        "; module %d" % k,
        "        .EQU    M%d_BASE $%04X" % (k, (k * 64) % 0x1000 + 0x100),
        "        .EQU    M%d_MASK $%04X" % (k, (k * 0x0101) % 0x10000),
        "        .BANK   %d SLOT 1" % (k + 1),
        "        .ORG    0",
        '        .SECTION "module%d" FREE' % k,
    ]
    for f in range(blocks):
        out.extend(routine(k, f, blocks, modules))
    out.append("m%d_end: MOVR    R5, R7" % k)
    out.append("        .ENDS")
    return out


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        sys.exit(1)
    lines = int(sys.argv[1])
    outdir = sys.argv[2]
    single = "--single" in sys.argv[3:]
    modules = max(1, round(97 * lines / 200000))
    per_module = lines / modules
    blocks = max(1, min(MAX_BLOCKS, int((per_module - 8) // BLOCK_LINES)))

    head = [
        "; main file of a generated typical program (%d modules)" % modules,
        "        .MEMORYMAP",
        "        SLOTSIZE $2000",
        "        DEFAULTSLOT 0",
        "        SLOT 0 $0000",
        "        SLOT 1 $2000",
        "        .ENDME",
        "        .ROMBANKSIZE $2000",
        "        .ROMBANKS %d" % (modules + 1),
    ]
    head += ["        .EQU    C%d %d" % (i, i * 11 + 3) for i in range(8)]
    head += [
        "        .MACRO  LOADR ARGS value, reg",
        "        MVII    #\\1, \\2",
        "        ADDR    \\2, R0",
        "        .ENDM",
        "        .BANK   0 SLOT 0",
        "        .ORG    0",
        "main:",
    ]
    head += ["        JSR     R5, m%d_f0" % k for k in range(modules)]
    head.append("        B       main")

    os.makedirs(outdir, exist_ok=True)
    if single:
        body = list(head)
        for k in range(modules):
            body.extend(module(k, blocks, modules))
        with open(os.path.join(outdir, "single.asm"), "w") as f:
            f.write("\n".join(body) + "\n")
        return
    body = list(head)
    for k in range(modules):
        name = "mod%03d.asm" % k
        body.append('        .INCLUDE "%s"' % name)
        with open(os.path.join(outdir, name), "w") as f:
            f.write("\n".join(module(k, blocks, modules)) + "\n")
    with open(os.path.join(outdir, "main.asm"), "w") as f:
        f.write("\n".join(body) + "\n")


if __name__ == "__main__":
    main()
