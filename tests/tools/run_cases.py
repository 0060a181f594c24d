#!/usr/bin/env python3
"""Runs the end-to-end cases of one area directory.

A case is NAME.s (or, for a case without a source, NAME.flags alone) in the
area directory. Beside it:
  NAME.flags   the arguments, split like a shell would (default: "NAME.s");
               an empty file means no arguments at all
  NAME.prog    which program runs: zeb (default), bincheck, or the name of
               another program built next to zeb-cp1610 (e.g. zeb-objdump)
  NAME.in      standard input (default: empty)
  NAME.out     exact standard output (default: empty)
  NAME.err     exact standard error (default: empty)
  NAME.status  exit code (default: 0)
  NAME.files   the files the run must leave behind, one per line, relative
               to the case directory (default: none; any other new file fails)
  NAME.dump    exact output of "zeb-objdump FILE" for the first file named
               in NAME.files
  NAME.dumpflags  options given to zeb-objdump before FILE for NAME.dump
               (for example "-d" or "--words"; default: none)

A case may run a script (NAME.prog naming /bin/sh, say) that runs the
assembler itself: the environment variable ZEB_CP1610 holds its path.

Each case runs in a fresh directory holding its own files and the area's
support files (every file that belongs to no case, and the subdirectories),
with TMPDIR pointing at an empty directory that must still be empty
afterwards.

With --update, the expected standard output, standard error, exit code and
dump of each failing case are rewritten from what the run produced (an empty
output or a zero exit code removes its file), for review with "git diff";
NAME.files is left for the reviewer to change by hand.
"""
import argparse
import difflib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 30
CASE_EXTENSIONS = (".s", ".flags", ".prog", ".in", ".out", ".err", ".status", ".files", ".dump", ".dumpflags")


def read_bytes(path, default=b""):
    try:
        with open(path, "rb") as handle:
            return handle.read()
    except FileNotFoundError:
        return default


def snapshot(root):
    found = set()
    for folder, _dirs, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def show_diff(label, expected, actual):
    exp = expected.decode("utf-8", "replace").splitlines(keepends=True)
    act = actual.decode("utf-8", "replace").splitlines(keepends=True)
    diff = difflib.unified_diff(exp, act, "expected " + label, "actual " + label)
    text = "".join(diff)
    if not text:
        text = "(differences in line endings or invisible bytes)\n"
        text += "expected: %r\nactual:   %r\n" % (expected[:400], actual[:400])
    return text


def collect_cases(area):
    names = set()
    for entry in os.listdir(area):
        path = os.path.join(area, entry)
        if not os.path.isfile(path):
            continue
        base, ext = os.path.splitext(entry)
        if ext == ".s":
            names.add(base)
        elif ext == ".flags" and not os.path.exists(os.path.join(area, base + ".s")):
            names.add(base)
    return sorted(names)


def prepare_work_dir(area, name, cases, work):
    """Copies the case's own files and the area's support files into work."""
    os.mkdir(work)
    for entry in os.listdir(area):
        source = os.path.join(area, entry)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(work, entry))
            continue
        base, ext = os.path.splitext(entry)
        if ext in CASE_EXTENSIONS and base in cases and base != name:
            continue
        shutil.copy2(source, os.path.join(work, entry))


def write_expected(area, name, ext, data, default):
    path = os.path.join(area, name + ext)
    if data == default:
        if os.path.exists(path):
            os.remove(path)
        return
    with open(path, "wb") as handle:
        handle.write(data)


def run_case(area, name, cases, programs, tools_dir, update=False):
    def expect(ext, default=b""):
        return read_bytes(os.path.join(area, name + ext), default)

    prog = expect(".prog", b"zeb").decode().strip() or "zeb"
    if prog in programs:
        executable, argv0 = programs[prog]
    else:
        executable, argv0 = os.path.join(tools_dir, prog), prog
    flags_path = os.path.join(area, name + ".flags")
    if os.path.exists(flags_path):
        args = shlex.split(read_bytes(flags_path).decode())
    else:
        args = [name + ".s"]

    problems = []
    with tempfile.TemporaryDirectory(prefix="zebcase.") as scratch:
        work = os.path.join(scratch, "work")
        tmp = os.path.join(scratch, "tmp")
        prepare_work_dir(area, name, cases, work)
        os.mkdir(tmp)
        before = snapshot(work)
        env = dict(os.environ)
        env["TMPDIR"] = tmp
        env["LC_ALL"] = "C"
        env["ZEB_CP1610"] = programs["zeb"][0]
        try:
            result = subprocess.run([argv0] + args, executable=executable, cwd=work,
                                    input=expect(".in"), capture_output=True,
                                    env=env, timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return ["timed out after %d s" % TIMEOUT_SECONDS]

        status = int(expect(".status", b"0").decode().strip() or "0")
        if result.returncode != status:
            problems.append("exit code %d, expected %d" % (result.returncode, status))
        for label, ext, actual in (("stdout", ".out", result.stdout), ("stderr", ".err", result.stderr)):
            expected = expect(ext)
            if actual != expected:
                problems.append(show_diff(label, expected, actual))

        expected_files = [line.strip() for line in expect(".files").decode().splitlines() if line.strip()]
        created = snapshot(work) - before
        if sorted(created) != sorted(expected_files):
            problems.append("files left behind: %s, expected: %s" % (sorted(created), sorted(expected_files)))
        leftovers = snapshot(tmp)
        if leftovers:
            problems.append("temporary files left behind: %s" % sorted(leftovers))

        dump_path = os.path.join(area, name + ".dump")
        dump = None
        if os.path.exists(dump_path) and expected_files:
            target = os.path.join(work, expected_files[0])
            objdump = os.path.join(tools_dir, "zeb-objdump")
            if not os.path.exists(target):
                problems.append("no %s to dump" % expected_files[0])
            else:
                dump_flags = shlex.split(expect(".dumpflags").decode())
                dump = subprocess.run([objdump] + dump_flags + [target], capture_output=True,
                                      timeout=TIMEOUT_SECONDS)
                if dump.returncode != 0 or dump.stdout != read_bytes(dump_path):
                    problems.append(show_diff("dump", read_bytes(dump_path), dump.stdout + dump.stderr))
        if update and problems:
            write_expected(area, name, ".out", result.stdout, b"")
            write_expected(area, name, ".err", result.stderr, b"")
            write_expected(area, name, ".status", b"%d\n" % result.returncode, b"0\n")
            if dump is not None and dump.returncode == 0:
                write_expected(area, name, ".dump", dump.stdout, None)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zeb", required=True)
    parser.add_argument("--bincheck", required=True)
    parser.add_argument("--tools-dir", required=True)
    parser.add_argument("--case", help="run only this case")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the expected files of failing cases from their runs")
    parser.add_argument("area")
    options = parser.parse_args()
    # The cases run in scratch directories: program paths must not depend on
    # the directory this was started from.
    options.zeb = os.path.abspath(options.zeb)
    options.bincheck = os.path.abspath(options.bincheck)
    options.tools_dir = os.path.abspath(options.tools_dir)

    programs = {"zeb": (options.zeb, "zeb-cp1610"), "bincheck": (options.bincheck, "bincheck")}
    cases = collect_cases(options.area)
    all_cases = set(cases)
    if options.case:
        cases = [c for c in cases if c == options.case]
    passed = failed = 0
    for name in cases:
        problems = run_case(options.area, name, all_cases, programs, options.tools_dir, options.update)
        if problems:
            failed += 1
            print("%s %s/%s" % ("UPDATED" if options.update else "FAIL", os.path.basename(options.area), name))
            for problem in problems:
                print(problem.rstrip("\n"))
        else:
            passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
