#!/usr/bin/env python3
"""Feeds zeb-objdump every prefix and many one-byte corruptions of the
filled object and library fixtures.

Each run must end with exit code 0 (the whole dump, ending in "end", on
stdout, nothing on stderr) or 1 (nothing on stdout, one offset message on
stderr); never with a crash. Every prefix that ends before the data records
must be rejected, since the counted lists cannot be complete there. Under
the sanitizer build this also shows that no read leaves the buffer.

    objdump_robustness.py ZEB_OBJDUMP FIXTURE_DIR [OPTION...]

The options (for example --words -d) are given to every run.
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

MESSAGE = re.compile(rb"^zeb-objdump: [^\n]*: offset (\d+) \(\$[0-9A-F]{4,}\): [^\n]+\n$")


def load_fixtures(fixture_dir):
    sys.path.insert(0, fixture_dir)
    sys.dont_write_bytecode = True
    import make_fixtures  # the generator builds the files in memory
    return make_fixtures.fixtures()


def check(objdump, options, path, data, must_fail):
    with open(path, "wb") as handle:
        handle.write(data)
    result = subprocess.run([objdump] + options + [path], capture_output=True, timeout=30)
    where = "%s (%d bytes)" % (os.path.basename(path), len(data))
    if result.returncode == 0:
        if must_fail:
            return "%s: accepted, but it ends inside the counted lists" % where
        if result.stderr or not result.stdout.endswith(b"\nend\n"):
            return "%s: exit 0 without a complete dump" % where
        return None
    if result.returncode != 1:
        return "%s: exit code %d\n%s" % (where, result.returncode, result.stderr.decode("utf-8", "replace"))
    match = MESSAGE.match(result.stderr)
    if result.stdout or not match:
        return "%s: exit 1 with stdout %r, stderr %r" % (where, result.stdout[:80], result.stderr[:200])
    if int(match.group(1)) > len(data):
        return "%s: error offset %s beyond the end" % (where, match.group(1).decode())
    return None


def main():
    objdump, fixture_dir, options = sys.argv[1], sys.argv[2], sys.argv[3:]
    files, marks = load_fixtures(fixture_dir)
    data_start = {"full.o": marks["full.o"]["data"], "full.lib": marks["full.lib"]["sections"]}
    jobs = []
    for name, lists_end in data_start.items():
        data = files[name]
        for length in range(len(data)):
            jobs.append((name, data[:length], length < lists_end))
        for offset in range(len(data)):
            for new in (data[offset] ^ 0xFF, data[offset] ^ 0x01):
                jobs.append((name, data[:offset] + bytes([new]) + data[offset + 1:], False))
    problems = []
    with tempfile.TemporaryDirectory(prefix="objdump.") as scratch:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            futures = [pool.submit(check, objdump, options, os.path.join(scratch, "%d-%s" % (i, name)), data, must_fail)
                       for i, (name, data, must_fail) in enumerate(jobs)]
            for future in futures:
                problem = future.result()
                if problem:
                    problems.append(problem)
    for problem in problems[:20]:
        print(problem)
    print("%d runs, %d problems" % (len(jobs), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
