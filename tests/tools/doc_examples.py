#!/usr/bin/env python3
"""Assembles the examples of the language guide and the bundled programs, so
that what the documentation shows stays true.

    doc_examples.py ZEB_CP1610 GUIDE.md [PROGRAM.asm ...]

Every fenced block of GUIDE.md that starts with three backquotes and "asm"
is one example. Examples run one after the other in one scratch directory;
each is assembled with "-o example.o" and must succeed, unless its first
lines say otherwise. The first lines of a block may be:

  ; standalone             assemble the block as it is; without this line
                           the block follows a prelude (a memory map of one
                           slot of $2000 bytes at $5000, one ROM bank of
                           $2000 bytes, .BANK 0 SLOT 0 and .ORG 0), so an
                           example can open a section at once
  ; file: NAME             do not assemble: write the block to NAME in the
                           scratch directory, for the examples after it to
                           include
  ; flags: ARGS            extra arguments before the output option (with
                           "-l FILE" among them, FILE is the output)
  ; error: TEXT            the run must fail (exit code not 0), write no
                           object file and print TEXT on standard error
  ; prints: TEXT           standard output must hold TEXT (may be given
                           more than once)

Each PROGRAM.asm is assembled in its own directory with -t and must succeed
without any message on standard error.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

PRELUDE = """        .MEMORYMAP
        SLOTSIZE $2000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $2000
        .ROMBANKS 1
        .BANK 0 SLOT 0
        .ORG 0
"""

FENCE = re.compile(r"^```asm[ \t]*\n(.*?)^```[ \t]*$", re.S | re.M)
MARK = re.compile(r"^; (standalone|file|flags|error|prints)(?:: ?(.*))?$")


def examples(text):
    for match in FENCE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1)


def run_example(zeb, scratch, line, body):
    marks = {"prints": []}
    for source_line in body.splitlines():
        found = MARK.match(source_line)
        if not found:
            break
        key, value = found.group(1), (found.group(2) or "").strip()
        if key == "prints":
            marks["prints"].append(value)
        else:
            marks[key] = value
    if "file" in marks:
        with open(os.path.join(scratch, marks["file"]), "w") as handle:
            handle.write(body)
        return []
    source = body if "standalone" in marks else PRELUDE + body
    source_path = os.path.join(scratch, "example.asm")
    object_path = os.path.join(scratch, "example.o")
    with open(source_path, "w") as handle:
        handle.write(source)
    if os.path.exists(object_path):
        os.remove(object_path)
    flags = shlex.split(marks.get("flags", ""))
    if "-l" in flags[:-1]:
        # A library example names its own output file.
        object_path = os.path.join(scratch, flags[flags.index("-l") + 1])
        args = [zeb] + flags + ["example.asm"]
    else:
        args = [zeb] + flags + ["-o", "example.o", "example.asm"]
    if os.path.exists(object_path):
        os.remove(object_path)
    result = subprocess.run(args, cwd=scratch, capture_output=True, timeout=30)
    stdout = result.stdout.decode("utf-8", "replace")
    stderr = result.stderr.decode("utf-8", "replace")
    problems = []
    if "error" in marks:
        if result.returncode == 0:
            problems.append("assembled, but the guide says it fails with: " + marks["error"])
        elif marks["error"] not in stderr:
            problems.append("failed without \"%s\":\n%s" % (marks["error"], stderr))
        if os.path.exists(object_path):
            problems.append("a failed run left " + os.path.basename(object_path))
    elif result.returncode != 0:
        problems.append("exit code %d:\n%s%s" % (result.returncode, stdout, stderr))
    elif not os.path.exists(object_path):
        problems.append("no %s was written" % os.path.basename(object_path))
    for text in marks["prints"]:
        if text not in stdout:
            problems.append("standard output lacks \"%s\":\n%s" % (text, stdout))
    return ["line %d: %s" % (line, p) for p in problems]


def run_program(zeb, path):
    folder, name = os.path.split(os.path.abspath(path))
    result = subprocess.run([zeb, "-t", name], cwd=folder, capture_output=True, timeout=30)
    if result.returncode != 0 or result.stderr:
        return ["%s: exit code %d:\n%s" % (path, result.returncode, result.stderr.decode("utf-8", "replace"))]
    return []


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    zeb = os.path.abspath(sys.argv[1])
    with open(sys.argv[2]) as handle:
        guide = handle.read()
    problems = []
    count = 0
    with tempfile.TemporaryDirectory(prefix="docexamples.") as scratch:
        for line, body in examples(guide):
            count += 1
            problems += run_example(zeb, scratch, line, body)
    for program in sys.argv[3:]:
        count += 1
        problems += run_program(zeb, program)
    for problem in problems:
        print(problem)
    print("%d examples, %d problems" % (count, len(problems)))
    return 1 if problems or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
