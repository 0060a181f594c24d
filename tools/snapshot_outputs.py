#!/usr/bin/env python3
"""Keeps everything the end-to-end cases produce, for a byte comparison of
two builds.

  tools/snapshot_outputs.py BIN_DIR OUT_DIR [AREA...]

runs every case of tests/cases (or of the named areas) with the programs in
BIN_DIR, the way tests/tools/run_cases.py runs them, and copies each case's
new files, standard output, standard error and exit code to
OUT_DIR/AREA/NAME/. tools/same_outputs.sh compares two such directories.
Copy BIN_DIR away before rebuilding: the snapshot is only as old as the
programs that made it.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
import run_cases  # noqa: E402


def snapshot_case(area, name, cases, bin_dir, out):
    def expect(ext, default=b""):
        return run_cases.read_bytes(os.path.join(area, name + ext), default)

    programs = {"zeb": os.path.join(bin_dir, "zeb-cp1610"), "bincheck": os.path.join(bin_dir, "bincheck")}
    argv0s = {"zeb": "zeb-cp1610", "bincheck": "bincheck"}
    prog = expect(".prog", b"zeb").decode().strip() or "zeb"
    executable = programs.get(prog, os.path.join(bin_dir, prog))
    argv0 = argv0s.get(prog, prog)
    flags_path = os.path.join(area, name + ".flags")
    args = shlex.split(expect(".flags").decode()) if os.path.exists(flags_path) else [name + ".s"]
    with tempfile.TemporaryDirectory(prefix="zebsnap.") as scratch:
        work = os.path.join(scratch, "work")
        tmp = os.path.join(scratch, "tmp")
        run_cases.prepare_work_dir(area, name, cases, work)
        os.mkdir(tmp)
        before = run_cases.snapshot(work)
        env = dict(os.environ, TMPDIR=tmp, LC_ALL="C", ZEB_CP1610=programs["zeb"])
        try:
            result = subprocess.run([argv0] + args, executable=executable, cwd=work, input=expect(".in"),
                                    capture_output=True, env=env, timeout=run_cases.TIMEOUT_SECONDS)
            streams = (result.stdout, result.stderr, b"%d\n" % result.returncode)
        except subprocess.TimeoutExpired:
            streams = (b"", b"", b"timed out\n")
        os.makedirs(out)
        for ext, data in zip((".stdout", ".stderr", ".status"), streams):
            with open(os.path.join(out, ext), "wb") as handle:
                handle.write(data)
        for made in sorted(run_cases.snapshot(work) - before):
            target = os.path.join(out, "files", made)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(work, made), target)


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(sys.argv[1])
    out_dir = os.path.abspath(sys.argv[2])
    cases_root = os.path.join(ROOT, "tests", "cases")
    areas = sys.argv[3:] or sorted(d for d in os.listdir(cases_root) if os.path.isdir(os.path.join(cases_root, d)))
    count = 0
    for area_name in areas:
        area = os.path.join(cases_root, area_name)
        cases = run_cases.collect_cases(area)
        for name in cases:
            snapshot_case(area, name, set(cases), bin_dir, os.path.join(out_dir, area_name, name))
            count += 1
    print("%d cases kept in %s" % (count, out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
