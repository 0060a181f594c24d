#!/usr/bin/env python3
"""Output files that are not plain files, and runs that are interrupted.

  output_targets.py ZEB

- "-o FIFO": the object goes through the FIFO, which stays a FIFO.
- "-o LINK" (a symbolic link, also one whose target does not exist yet):
  the file the link points to gets the object, the link stays a link.
- "-M -MF FIFO" and "-M -MF LINK": the dependency rules go the same way.
- A run killed by SIGTERM, SIGINT or SIGHUP while it waits (at a -p pause)
  leaves no temporary file behind and ends with the signal.
Each check runs in a fresh directory with TMPDIR pointing into it.
"""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading

SOURCE = b""".MEMORYMAP
DEFAULTSLOT 0
SLOT 0 $0000 $1000
.ENDME
.ROMBANKSIZE $1000
.ROMBANKS 1
.BANK 0 SLOT 0
.ORG 0
start: MVII #$1234, R1
       B start
"""

failures = []
made_dirs = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def fresh_dir():
    work = tempfile.mkdtemp(prefix="zeb-targets-")
    made_dirs.append(work)
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    with open(os.path.join(work, "main.s"), "wb") as handle:
        handle.write(SOURCE)
    env = dict(os.environ, TMPDIR=tmp)
    return work, tmp, env


def run(zeb, work, env, *args, **extra):
    return subprocess.run([zeb, *args], cwd=work, env=env, capture_output=True, timeout=30, **extra)


def reference_object(zeb):
    work, _tmp, env = fresh_dir()
    done = run(zeb, work, env, "-o", "plain.o", "main.s")
    check(done.returncode == 0, "plain run failed: %r" % done.stderr)
    with open(os.path.join(work, "plain.o"), "rb") as handle:
        return handle.read()


def test_fifo(zeb, expected):
    work, tmp, env = fresh_dir()
    fifo = os.path.join(work, "pipe.o")
    os.mkfifo(fifo)
    received = []

    def reader():
        with open(fifo, "rb") as handle:
            received.append(handle.read())

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()
    done = run(zeb, work, env, "-o", "pipe.o", "main.s")
    thread.join(10)
    check(done.returncode == 0, "-o FIFO: exit %d, %r" % (done.returncode, done.stderr))
    check(received == [expected], "-o FIFO: the reader got other bytes than a plain run writes")
    check(stat.S_ISFIFO(os.lstat(fifo).st_mode), "-o FIFO: the FIFO was replaced")
    check(os.listdir(tmp) == [], "-o FIFO: temporaries left: %r" % os.listdir(tmp))
    check(sorted(os.listdir(work)) == ["main.s", "pipe.o", "tmp"], "-o FIFO: stray files %r" % os.listdir(work))


def test_links(zeb, expected):
    for existing in (True, False):
        work, tmp, env = fresh_dir()
        os.mkdir(os.path.join(work, "real"))
        target = os.path.join(work, "real", "target.o")
        if existing:
            with open(target, "wb") as handle:
                handle.write(b"old contents")
        os.symlink("real/target.o", os.path.join(work, "out.o"))
        done = run(zeb, work, env, "-o", "out.o", "main.s")
        what = "-o LINK (%s target)" % ("existing" if existing else "missing")
        check(done.returncode == 0, "%s: exit %d, %r" % (what, done.returncode, done.stderr))
        check(os.path.islink(os.path.join(work, "out.o")), what + ": the link was replaced by a file")
        check(os.path.isfile(target), what + ": the target was not written")
        if os.path.isfile(target):
            with open(target, "rb") as handle:
                check(handle.read() == expected, what + ": the target does not hold the object")
        check(os.listdir(os.path.join(work, "real")) == ["target.o"], what + ": stray files beside the target")
        check(os.listdir(tmp) == [], what + ": temporaries left")


def test_dependency_targets(zeb):
    rules = b"out.o: main.s\n"
    work, tmp, env = fresh_dir()
    fifo = os.path.join(work, "deps.d")
    os.mkfifo(fifo)
    received = []

    def reader():
        with open(fifo, "rb") as handle:
            received.append(handle.read())

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()
    done = run(zeb, work, env, "-o", "out.o", "-M", "-MF", "deps.d", "main.s")
    thread.join(10)
    check(done.returncode == 0, "-MF FIFO: exit %d, %r" % (done.returncode, done.stderr))
    check(received == [rules], "-MF FIFO: the reader got %r" % received)
    check(stat.S_ISFIFO(os.lstat(fifo).st_mode), "-MF FIFO: the FIFO was replaced")
    check(os.listdir(tmp) == [], "-MF FIFO: temporaries left: %r" % os.listdir(tmp))
    check(sorted(os.listdir(work)) == ["deps.d", "main.s", "tmp"], "-MF FIFO: stray files %r" % os.listdir(work))
    for existing in (True, False):
        work, tmp, env = fresh_dir()
        os.mkdir(os.path.join(work, "real"))
        target = os.path.join(work, "real", "deps.d")
        if existing:
            with open(target, "wb") as handle:
                handle.write(b"old rules")
        os.symlink("real/deps.d", os.path.join(work, "deps.d"))
        done = run(zeb, work, env, "-o", "out.o", "-M", "-MF", "deps.d", "main.s")
        what = "-MF LINK (%s target)" % ("existing" if existing else "missing")
        check(done.returncode == 0, "%s: exit %d, %r" % (what, done.returncode, done.stderr))
        check(os.path.islink(os.path.join(work, "deps.d")), what + ": the link was replaced by a file")
        check(os.path.isfile(target), what + ": the target was not written")
        if os.path.isfile(target):
            with open(target, "rb") as handle:
                check(handle.read() == rules, what + ": the target does not hold the rules")
        check(os.listdir(os.path.join(work, "real")) == ["deps.d"], what + ": stray files beside the target")
        check(os.listdir(tmp) == [], what + ": temporaries left")


def test_signals(zeb):
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        work, tmp, env = fresh_dir()
        # -p with a two-line console pauses after the first progress line and
        # waits for a key on standard input, which never comes.
        process = subprocess.Popen([zeb, "-v", "-p", "-SY", "2", "-o", "out.o", "main.s"], cwd=work, env=env,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        seen = b""
        while b"[Press enter to continue]" not in seen:
            piece = process.stdout.read1(4096)
            if not piece:
                break
            seen += piece
        name = signal.Signals(number).name
        check(b"[Press enter to continue]" in seen, "%s: the run never paused: %r" % (name, seen))
        check(len(os.listdir(tmp)) == 1, "%s: no data stream file while the run waits" % name)
        process.send_signal(number)
        try:
            status = process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            status = process.wait()
        process.stdin.close()
        process.stdout.close()
        process.stderr.close()
        check(status == -number, "%s: status %d, expected death by the signal" % (name, status))
        check(os.listdir(tmp) == [], "%s: temporaries left: %r" % (name, os.listdir(tmp)))
        check(not os.path.exists(os.path.join(work, "out.o")), "%s: an output file appeared" % name)


def main():
    zeb = os.path.abspath(sys.argv[1])
    expected = reference_object(zeb)
    test_fifo(zeb, expected)
    test_links(zeb, expected)
    test_dependency_targets(zeb)
    test_signals(zeb)
    for work in made_dirs:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all output target checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
