#!/usr/bin/env python3
"""Builds the object and library files that the zeb-objdump cases read.

Every file is put together here byte by byte from the file layout, one
field per call, so that the fixtures test the reader instead of echoing it.
Encodings: byte; int32 big-endian; double 8 bytes little-endian; string =
characters + NUL; "name" = characters ended by the following one-byte field.

    python3 make_fixtures.py           write the fixtures beside this script
    python3 make_fixtures.py --check   fail if a committed fixture differs
    python3 make_fixtures.py --marks   print the offsets the error cases use
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


class Out:
    """A file under construction; `mark` remembers offsets for cut points."""

    def __init__(self):
        self.data = bytearray()
        self.marks = {}

    def u8(self, value):
        self.data += bytes([value])

    def i32(self, value):
        self.data += struct.pack(">i", value)

    def f64(self, value):
        self.data += struct.pack("<d", value)

    def string(self, text):  # NUL-terminated
        self.data += text + b"\0"

    def name(self, text):  # terminated by the next field: no NUL
        self.data += text

    def raw(self, data):
        self.data += data

    def mark(self, label):
        self.marks[label] = len(self.data)


def object_header(o, banks, bank_map, bank_sizes, slots):
    o.raw(b"ZEBo")          # magic
    o.u8(0xFF)              # empty fill
    o.u8(0)                 # reserved
    o.u8(0x80)              # flags: big-endian
    o.u8(32)                # format byte
    o.raw(bytes(8))         # reserved
    o.i32(banks)            # ROM bank count
    o.u8(bank_map)          # bank map flag
    for size in bank_sizes: # bank sizes (one int32 when the flag is 0)
        o.i32(size)
    o.u8(len(slots))        # slot count
    for address, size, slot_name in slots:
        o.i32(address)      # slot address
        o.i32(size)         # slot size
        o.string(slot_name) # slot name (a single 0 byte without a name)


def zero_counts(o, lists):
    for _ in range(lists):
        o.i32(0)


def minimal_object():
    o = Out()
    object_header(o, banks=0, bank_map=0, bank_sizes=[0], slots=[])
    o.mark("lists")
    # sources, exports, labels, references, stacks, assertions, label sizes,
    # list-file data outside sections, ordering requests: all empty
    o.i32(0)  # source count
    o.i32(0)  # export count
    o.mark("labels")
    o.i32(0)  # label count
    o.i32(0)  # reference count
    o.i32(0)  # stack count
    o.i32(0)  # assertion count
    o.i32(0)  # label size count
    o.i32(0)  # list-file item count outside sections
    o.i32(0)  # ordering request count
    return o  # no data records


def item_value(o, value, sign=0):
    o.u8(0)        # item type: value
    o.u8(sign)     # sign
    o.f64(value)   # value


def item_operator(o, code, sign=0):
    o.u8(1)        # item type: operator
    o.u8(sign)     # sign
    o.f64(code)    # operator code


def item_label(o, text, sign=0):
    o.u8(2)        # item type: label
    o.u8(sign)     # sign
    o.string(text) # label name


def item_stack(o, stack_id, sign=0):
    o.u8(4)          # item type: stack
    o.u8(sign)       # sign
    o.f64(stack_id)  # stack id


def item_string(o, text, sign=0):
    o.u8(5)        # item type: string
    o.u8(sign)     # sign
    o.string(text) # string text


def item_query(o, number, sign=0):
    o.u8(6)        # item type: state query
    o.u8(sign)     # sign
    o.f64(number)  # query number


def sources(o):
    o.i32(2)                   # source count
    o.string(b"main.s")        # name
    o.i32(0)                   # file id
    o.i32(0xDEADBEEF - 2**32)  # CRC-32
    o.string(b'inc/"q".i')     # name (with quotes, to show the escaping)
    o.i32(1)                   # file id
    o.i32(0x01234567)          # CRC-32


def exports(o):
    o.i32(3)              # export count
    o.name(b"VALUE")      # name, ended by the kind byte
    o.u8(0)               # kind: value
    o.f64(1.5)            # value
    o.name(b"PENDING")    # name
    o.u8(1)               # kind: calculation stack
    o.f64(1)              # the stack id as a double
    o.name(b"NEG")        # name
    o.u8(0)               # kind: value
    o.f64(-4096)          # value


def full_object():
    o = Out()
    object_header(o, banks=2, bank_map=1, bank_sizes=[0x2000, 0x1000],
                  slots=[(0x5000, 0x2000, b"ROM"), (0x0100, 0x00F0, b"")])
    sources(o)
    exports(o)

    o.i32(3)            # label count
    o.name(b"loop")     # label 0: name
    o.u8(0)             # kind: label
    o.u8(0)             # slot
    o.i32(0)            # file id
    o.i32(1)            # section id
    o.i32(4)            # address (offset in the section)
    o.i32(3)            # line
    o.i32(0)            # bank
    o.i32(0)            # base
    o.mark("label 1")
    o.name(b"SYM")      # label 1: name
    o.u8(1)             # kind: symbol
    o.u8(1)             # slot
    o.mark("label 1 file")
    o.i32(1)            # file id
    o.i32(0)            # section id (outside sections)
    o.i32(0x5010)       # address inside the bank
    o.i32(12)           # line
    o.i32(1)            # bank
    o.i32(2)            # base
    o.mark("label 2")
    o.u8(2)             # label 2: no name, kind: breakpoint
    o.u8(0)             # slot
    o.i32(0)            # file id
    o.i32(1)            # section id
    o.i32(6)            # address
    o.i32(4)            # line
    o.i32(0)            # bank
    o.i32(0)            # base

    o.mark("references")
    o.i32(4)            # reference count
    o.string(b"ext")    # reference 0: name
    o.u8(0)             # kind: 16-bit
    o.u8(4)             # special: byte-swapped
    o.i32(0)            # file id
    o.u8(0)             # slot
    o.i32(1)            # section id
    o.i32(5)            # line
    o.i32(8)            # address
    o.i32(0)            # bank
    o.i32(0)            # base
    o.string(b"bits")   # reference 1: name
    o.u8(7)             # kind: .BITS field
    o.u8(0)             # special
    o.i32(0)            # file id
    o.u8(3)             # bit position
    o.u8(5)             # bit count
    o.u8(0)             # slot
    o.i32(0)            # section id
    o.i32(6)            # line
    o.i32(0x5020)       # address
    o.i32(0)            # bank
    o.i32(0)            # base
    o.string(b"narrow") # reference 2: name
    o.u8(10)            # kind: 1 to 7 bits
    o.u8(0)             # special
    o.i32(1)            # file id
    o.u8(6)             # bit count
    o.u8(0)             # slot
    o.i32(1)            # section id
    o.i32(7)            # line
    o.i32(10)           # address
    o.i32(0)            # bank
    o.i32(0)            # base
    o.mark("reference 3")
    o.string(b"target") # reference 3: name
    o.u8(16)            # kind: CP1610 branch or jump
    o.u8(0x22)          # special: control byte
    o.i32(0)            # file id
    o.u8(0)             # slot
    o.i32(1)            # section id
    o.i32(8)            # line
    o.i32(12)           # address
    o.i32(0)            # bank
    o.i32(0)            # base

    o.mark("stacks")
    o.i32(2)            # stack count
    o.i32(0)            # stack 0: id
    o.u8(0x01)          # type: relative 0, kind 1 (16-bit)
    o.u8(0)             # special
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.mark("stack 0 items")
    o.u8(7)             # item count
    o.u8(1)             # position: used
    o.u8(0)             # slot
    o.i32(14)           # address
    o.i32(9)            # line
    o.i32(0)            # bank
    o.i32(0)            # base
    item_value(o, -0.25)
    item_label(o, b"loop")
    item_operator(o, 0)          # +
    item_stack(o, 1)
    item_string(o, b"a\\b")
    item_query(o, 1)             # index
    o.mark("stack 0 item 6")
    item_operator(o, 2, sign=1)  # -(*)
    o.i32(1)            # stack 1: id
    o.u8(0x86)          # type: relative 1, kind 6 (.BITS field)
    o.u8(0)             # special
    o.i32(0)            # section id
    o.i32(1)            # file id
    o.u8(1)             # item count
    o.u8(0)             # position: not used
    o.u8(2)             # bit position
    o.u8(4)             # bit count
    o.u8(1)             # slot
    o.i32(-1)           # address
    o.i32(10)           # line
    o.i32(1)            # bank
    o.i32(0)            # base
    item_label(o, b"SYM", sign=1)

    o.i32(1)            # assertion count
    o.u8(4)             # action: lderror
    o.string(b"too far")# message
    o.i32(3)            # stack id
    o.u8(11)            # type
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.u8(3)             # item count
    o.u8(1)             # position
    o.u8(0)             # slot
    o.i32(0)            # address
    o.i32(11)           # line
    o.i32(0)            # bank
    o.i32(0)            # base
    item_label(o, b"loop")
    item_value(o, 256)
    item_operator(o, 17)         # <

    o.i32(2)            # label size count
    o.string(b"buffer") # label name
    o.i32(16)           # size
    o.string(b"flag")   # label name
    o.i32(1)            # size

    o.i32(2)            # list-file items outside sections
    o.mark("list_globals item 0")
    o.raw(b"f")         # item 0: file change
    o.i32(0)            #   file id
    o.raw(b"k")         # item 1: source line
    for value in (2,       # outer line - 1
                  4,       # bytes since the previous item
                  0x5000,  # address where those bytes began
                  0,       # base
                  1,       # bank
                  0,       # slot
                  1,       # running item index
                  2,       # line - 1
                  0,       # file id
                  0):      # inside a macro
        o.i32(value)

    o.i32(2)            # ordering request count
    o.i32(2)            # section id
    o.u8(0)             # AFTER
    o.string(b"DATA")   # the section's name
    o.string(b"CODE")   # target
    o.i32(3)            # section id
    o.u8(1)             # APPENDTO
    o.string(b"MORE")   # the section's name
    o.string(b"CODE")   # target

    o.mark("data")
    o.u8(0)             # tag: outside-section block
    o.i32(0)            # start
    o.i32(4)            # length
    o.raw(bytes([1, 2, 3, 4]))
    o.u8(0)             # tag: outside-section block
    o.i32(0x2008)       # start
    o.i32(18)           # length
    o.raw(bytes(range(0x10, 0x22)))

    o.mark("section 0")
    o.u8(1)             # tag: section
    o.string(b"CODE")   # name
    o.u8(0)             # type: FREE
    o.u8(1)             # keep
    o.string(b"ns")     # namespace
    o.string(b"")       # span: none
    o.i32(1)            # id
    o.u8(0)             # slot
    o.i32(0)            # file id
    o.i32(0)            # address (FREE: the linker places it)
    o.i32(0)            # bank
    o.i32(0)            # base
    o.i32(6)            # size
    o.i32(2)            # alignment
    o.i32(0)            # offset
    o.i32(5)            # priority
    o.i32(0)            # bit window
    o.i32(-1)           # window start
    o.i32(-1)           # window end
    o.mark("section 0 data")
    o.raw(bytes([0x02, 0xB9, 0, 0, 0, 0]))
    o.mark("section 0 list")
    o.u8(1)             # list-file data present
    o.i32(3)            # item count
    o.raw(b"f")         # file change
    o.i32(0)            #   file id
    o.raw(b"k")         # source line
    for value in (2, 2, 0, 1, 2, 0, 0):  # outer line-1, bytes, 0, index, line-1, file, macro
        o.i32(value)
    o.raw(b"k")
    for value in (3, 4, 0, 2, 3, 0, 1):
        o.i32(value)

    o.u8(1)             # tag: section
    o.string(b"SSF")    # name
    o.u8(12)            # type: SEMISUPERFREE
    o.u8(0)             # keep
    o.string(b"")       # namespace: none
    o.string(b"0-1")    # banks (SEMISUPERFREE only)
    o.string(b"1")      # span
    o.i32(2)            # id
    o.u8(0)             # slot
    o.i32(0)            # file id
    o.i32(0)            # address
    o.i32(0)            # bank
    o.i32(0)            # base
    o.i32(0)            # size
    o.i32(1)            # alignment
    o.i32(0)            # offset
    o.i32(0)            # priority
    o.i32(0)            # bit window
    o.i32(-1)           # window start
    o.i32(-1)           # window end
    o.u8(0)             # no list-file data

    o.mark("section 2")
    o.u8(1)             # tag: section
    o.string(b"VARS")   # name
    o.u8(9)             # type: RAM_FORCE
    o.u8(0)             # keep
    o.string(b"")       # namespace
    o.string(b"")       # span
    o.i32(4)            # id
    o.u8(1)             # slot
    o.i32(1)            # file id
    o.i32(0x0100)       # address
    o.i32(0)            # bank
    o.i32(0)            # base
    o.i32(2)            # size
    o.i32(1)            # alignment
    o.i32(0)            # offset
    o.i32(0)            # priority
    o.i32(0x00FF)       # bit window
    o.i32(0x0100)       # window start
    o.i32(0x01FF)       # window end
    o.raw(bytes(2))
    o.u8(0)             # RAM section: no list-file data
    return o


def minimal_library():
    o = Out()
    o.raw(b"ZEBK")      # magic
    o.u8(0x11)          # flags
    o.mark("lists")
    o.i32(0)            # source count
    o.i32(0)            # export count
    o.i32(0)            # label count
    o.i32(0)            # reference count
    o.mark("stacks")
    o.i32(0)            # stack count
    o.i32(0)            # assertion count
    o.i32(0)            # label size count
    o.i32(0)            # list-file item count outside sections
    o.i32(0)            # ordering request count
    return o            # no sections


def full_library():
    o = Out()
    o.raw(b"ZEBK")      # magic
    o.u8(0x11)          # flags
    o.i32(1)            # source count
    o.string(b"lib.s")  # name
    o.i32(0)            # file id
    o.i32(0x7FFFFFFF)   # CRC-32
    o.i32(1)            # export count
    o.name(b"LIMIT")    # name
    o.u8(0)             # kind: value
    o.f64(1e100)        # value

    o.i32(2)            # label count
    o.name(b"start")    # label 0: name
    o.u8(0)             # kind: label
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.i32(2)            # line
    o.i32(0)            # address
    o.u8(2)             # label 1: breakpoint, no name
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.i32(3)            # line
    o.i32(2)            # address

    o.i32(2)            # reference count
    o.string(b"field")  # reference 0: name
    o.u8(7)             # kind: .BITS field
    o.u8(0)             # special
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.u8(1)             # bit position
    o.u8(7)             # bit count
    o.i32(4)            # line
    o.i32(2)            # address
    o.string(b"away")   # reference 1: name
    o.u8(15)            # kind: CP1610 word address
    o.u8(0)             # special
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.i32(5)            # line
    o.i32(4)            # address

    o.i32(1)            # stack count
    o.i32(0)            # id
    o.u8(0x06)          # type: kind 6 (.BITS field)
    o.u8(0)             # special
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.u8(2)             # item count
    o.u8(1)             # position
    o.u8(0)             # bit position
    o.u8(3)             # bit count
    o.i32(6)            # address
    o.i32(6)            # line
    item_label(o, b"start")
    item_operator(o, 16)  # bank

    o.i32(1)            # assertion count
    o.u8(3)             # action: ldwarning
    o.string(b"")       # no message
    o.i32(1)            # stack id
    o.u8(11)            # type
    o.i32(1)            # section id
    o.i32(0)            # file id
    o.u8(1)             # item count
    o.u8(1)             # position
    o.i32(0)            # address
    o.i32(7)            # line
    item_label(o, b"start")

    o.i32(1)            # label size count
    o.string(b"slot")   # label name
    o.i32(2)            # size
    o.i32(1)            # list-file items outside sections
    o.raw(b"f")         # file change
    o.i32(0)            #   file id
    o.i32(1)            # ordering request count
    o.i32(2)            # section id
    o.u8(1)             # APPENDTO
    o.string(b"RAMV")   # the section's name
    o.string(b"CODE")   # target

    o.mark("sections")
    o.name(b"CODE")     # name, ended by the type byte
    o.u8(0)             # type: FREE
    o.u8(0)             # keep
    o.string(b"")       # namespace
    o.i32(1)            # id
    o.i32(0)            # file id
    o.i32(8)            # size
    o.i32(1)            # alignment
    o.i32(0)            # offset
    o.i32(0)            # priority
    o.i32(0)            # bit window
    o.i32(-1)           # window start
    o.i32(-1)           # window end
    o.raw(bytes([0x00, 0x04, 0, 0, 0, 0, 0x02, 0x80]))
    o.u8(1)             # list-file data present
    o.i32(2)            # item count
    o.raw(b"f")
    o.i32(0)            #   file id
    o.raw(b"k")
    for value in (1, 8, 0, 1, 1, 0, 0):
        o.i32(value)

    o.name(b"RAMV")     # name
    o.u8(6)             # type: RAM_FREE
    o.u8(1)             # keep
    o.string(b"lib")    # namespace
    o.i32(2)            # id
    o.i32(0)            # file id
    o.i32(0)            # size
    o.i32(2)            # alignment
    o.i32(1)            # offset
    o.i32(-3)           # priority
    o.i32(0)            # bit window
    o.i32(-1)           # window start
    o.i32(-1)           # window end
    o.u8(0)             # RAM section: no list-file data

    o.name(b"FAR")      # name
    o.u8(7)             # type: SUPERFREE (the name is followed by 7)
    o.u8(0)             # keep
    o.string(b"")       # namespace
    o.i32(3)            # id
    o.i32(0)            # file id
    o.i32(1)            # size
    o.i32(1)            # alignment
    o.i32(0)            # offset
    o.i32(0)            # priority
    o.i32(0)            # bit window
    o.i32(-1)           # window start
    o.i32(-1)           # window end
    o.raw(b"\x7f")
    o.u8(0)             # no list-file data
    return o


def patched(data, offset, new):
    return bytes(data[:offset]) + new + bytes(data[offset + len(new):])


def fixtures():
    small_o = minimal_object()
    full_o = full_object()
    small_l = minimal_library()
    full_l = full_library()
    so, fo, sl, fl = bytes(small_o.data), bytes(full_o.data), bytes(small_l.data), bytes(full_l.data)
    sm, fm, lm = small_o.marks, full_o.marks, small_l.marks
    files = {
        "minimal.o": so,
        "full.o": fo,
        "minimal.lib": sl,
        "full.lib": fl,
        # malformed files
        "bad-magic.o": b"ZEBx" + so[4:],
        "empty.o": b"",
        "short-magic.o": b"ZE",
        "bad-flags.o": patched(so, 6, b"\x00"),
        "bad-reserved.o": patched(so, 12, b"\x01"),
        "bad-bank-map.o": patched(so, 20, b"\x02"),
        "bad-library-flags.lib": b"ZEBK\x10" + sl[5:],
        # cut after label 1's slot byte and two bytes of its file id
        "cut-label.o": fo[:fm["label 1 file"] + 2],
        # cut inside the image of the first section
        "cut-section-data.o": fo[:fm["section 0 data"] + 3],
        # cut inside the value of the last item of stack 0
        "cut-item.o": fo[:fm["stack 0 item 6"] + 2 + 5],
        # cut inside the name of the last section
        "cut-string.o": fo[:fm["section 2"] + 3],
        # cut after the last section's slot byte and two bytes of its file id
        "cut-section-header.o": fo[:fm["section 2"] + 1 + 5 + 1 + 1 + 1 + 1 + 4 + 1 + 2],
        # two bytes after the last record
        "left-over.o": so + b"\xEE\xEE",
        "left-over.lib": sl + b"AB",
        # the label count claims 1000 records
        "count-past-end.o": patched(so, sm["labels"], struct.pack(">i", 1000)),
        "negative-count.o": patched(so, sm["labels"], struct.pack(">i", -2)),
        "stack-count-past-end.lib": patched(sl, lm["stacks"], struct.pack(">i", 5)),
        # the first stack claims 255 items
        "items-past-end.o": patched(fo, fm["stack 0 items"], b"\xFF"),
        # unknown codes
        "bad-reference-kind.o": patched(fo, fm["references"] + 4 + 4, b"\x11"),
        "bad-section-type.o": patched(fo, fm["section 0"] + 1 + 5, b"\x0D"),
        "bad-data-tag.o": patched(fo, fm["data"], b"\x02"),
        # list-file data: an item that is neither 'k' nor 'f', a present
        # byte that is neither 0 nor 1, and a section item cut short
        "bad-list-letter.o": patched(fo, fm["list_globals item 0"], b"x"),
        "bad-list-present.o": patched(fo, fm["section 0 list"], b"\x02"),
        "cut-list-item.o": fo[:fm["section 0 list"] + 1 + 4 + 5 + 29 + 1 + 10],
        "breakpoint-with-name.o": fo[:fm["label 2"]] + b"bp" + fo[fm["label 2"]:],
    }
    marks = {"minimal.o": sm, "full.o": fm, "minimal.lib": lm, "full.lib": full_l.marks}
    return files, marks


def main():
    files, marks = fixtures()
    if "--marks" in sys.argv:
        for name, table in marks.items():
            for label, offset in table.items():
                print("%s %s %d ($%04X) size %d" % (name, label, offset, offset, len(files[name])))
        return 0
    check = "--check" in sys.argv
    stale = []
    for name, data in sorted(files.items()):
        path = os.path.join(HERE, name)
        if check:
            try:
                with open(path, "rb") as handle:
                    if handle.read() != data:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        else:
            with open(path, "wb") as handle:
                handle.write(data)
    if stale:
        print("fixtures out of date (run make_fixtures.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
