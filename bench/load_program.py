"""The real program with 5,000 registrations (about 710,000 occasions): the
start that regenerates a lost database and the plain start, each as its own
process under /usr/bin/time -v (wall time and peak resident memory).
The actions inside the running program are measured by load_uibench.

usage: /usr/bin/python3 bench/load_program.py BUILD/app/memoran
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import e2e_support as e2e  # noqa: E402

REGISTRATIONS = 5000


def births(count):
    return b"".join(
        e2e.master_record("誕生日", "家族%05d" % i,
                          "%04d/%02d/%02d" % (1900 + i % 125, 1 + i % 12, 1 + i % 28),
                          "自動計算", icon=1 + i % 20, number=i + 1)
        for i in range(count))


def timed_start(app):
    log = app.new_box_log()
    env = app.environment(log, exit_when_shown=True)
    done = subprocess.run(["/usr/bin/time", "-v", app.executable], cwd=app.home, env=env,
                          capture_output=True, text=True, timeout=600)
    if done.returncode != 0 or e2e.boxes(log):
        sys.exit("the start failed: %s %r" % (done.returncode, e2e.boxes(log)))
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", done.stderr)
    seconds = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))
    return seconds, peak / 1024


def main():
    e2e.MEMORAN = os.path.abspath(sys.argv[1])
    app = e2e.Installation(prefix="memoran-load-")
    try:
        app.write(os.path.join(e2e.DATA, e2e.MASTER), births(REGISTRATIONS))
        app.write(os.path.join(e2e.DATA, e2e.SETTINGS), e2e.settings_bytes("OFF", "OFF"))
        regenerated = timed_start(app)
        occasions = os.path.getsize(app.data(e2e.DB)) // e2e.DB_RECORD
        plain = [timed_start(app) for _ in range(3)]
        print("%d registrations, %d occasions (%.1f MB of database)"
              % (REGISTRATIONS, occasions, os.path.getsize(app.data(e2e.DB)) / 1e6))
        print("start, database regenerated: %6.3f s, peak %6.1f MB" % regenerated)
        best = min(plain)
        print("start, both files present:   %6.3f s, peak %6.1f MB (best of 3)" % best)
    finally:
        app.remove()


if __name__ == "__main__":
    main()
