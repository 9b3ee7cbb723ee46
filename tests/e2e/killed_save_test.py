"""The real program killed (SIGKILL, as a power cut ends it) in the middle of
saving a large master and its database, at many moments of the save: each
kill is timed from the moment the master's temporary file appears, so that
it lands in the save and not in the start before it.

Afterwards each file is either its old or its new version, whole; the next
start finds the installation consistent: the database regenerated whenever
it does not belong to the master, the same bytes as an uninterrupted save.
"""

import os
import time
import unittest

import e2e_support as e2e
from e2e_support import DATA, DB, MASTER

REGISTRATIONS = 3000
ROUNDS = 10


class KilledSaveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Stored numbers of 0: the save renumbers, so old and new differ.
        cls.old_master = e2e.family(REGISTRATIONS, numbered=False)
        cls.old_db = e2e.db_record("2001/01/01", "前の家族", "誕生日")
        reference = e2e.Installation()
        try:
            reference.write(os.path.join(DATA, MASTER), cls.old_master)
            process, log = reference.start(exit_when_shown=True)
            saving = e2e.wait_for_the_save(reference, process)
            process.wait(timeout=120)
            # From the save's first file to the end of the start, which
            # writes nothing big after the database.
            cls.duration = time.monotonic() - saving
            result = e2e.Run(process.returncode, e2e.stderr_of(process), e2e.boxes(log))
            assert result.returncode == 0 and not result.boxes, result.describe()
            cls.new_master = reference.read(DATA, MASTER)
            cls.new_db = reference.read(DATA, DB)
        finally:
            reference.remove()
        assert cls.new_master == e2e.family(REGISTRATIONS, numbered=True)
        assert len(cls.new_db) % e2e.DB_RECORD == 0 and len(cls.new_db) > 100 * e2e.DB_RECORD

    def test_killed_at_any_moment_of_the_save(self):
        outcomes = set()
        for n in range(ROUNDS):
            # With an old database or none; the kill anywhere from the save's
            # first file (twice, within the master's write) to past the end
            # of its writes.
            with_old_db = n % 2 == 1
            delay = self.duration * 0.8 * max(0, n - 1) / (ROUNDS - 2)
            with self.subTest(round=n, delay=round(delay, 3), old_db=with_old_db):
                outcome = self.kill_and_restart(delay, with_old_db)
                print("killed after %.3f s: master %s, database %s, %d temporary file(s) left"
                      % ((delay,) + outcome))
                outcomes.add(outcome[:2])
        # Some kills came after the master was replaced and before the
        # database was whole: otherwise none of them cut a save short. (A
        # kill within the master's own write, a few milliseconds, gives the
        # old master; a busy machine cannot time it every time.)
        cut_short = {o for o in outcomes if o[0] == "new" and o[1] != "new"}
        self.assertTrue(cut_short, outcomes)

    def kill_and_restart(self, delay, with_old_db):
        app = e2e.Installation()
        try:
            app.write(os.path.join(DATA, MASTER), self.old_master)
            if with_old_db:
                path = app.write(os.path.join(DATA, DB), self.old_db)
                # Older than its master, as a database the master has outgrown.
                past = time.time() - 3600
                os.utime(path, (past, past))
            process, _ = app.start(exit_when_shown=True)
            saving = e2e.wait_for_the_save(app, process)
            time.sleep(max(0.0, saving + delay - time.monotonic()))
            e2e.end(process)

            master = app.read(DATA, MASTER)
            self.assertIn(master, (self.old_master, self.new_master), "a master cut short")
            db = app.read(DATA, DB) if os.path.exists(app.data(DB)) else None
            allowed = (None, b"", self.new_db) + ((self.old_db,) if with_old_db else ())
            self.assertIn(db, allowed, "a database cut short: %r bytes" % (db and len(db)))
            known = {MASTER, DB, e2e.SETTINGS, e2e.LINKS, e2e.LIST_WORKBOOK}
            left = len(set(os.listdir(app.path(DATA))) - known)
            outcome = ("new" if master == self.new_master else "old",
                       "absent" if not db else "new" if db == self.new_db else "old",
                       left)

            result = app.run()
            self.assertEqual(result.returncode, 0, result.describe())
            self.assertEqual(result.boxes, [])
            self.assertEqual(app.read(DATA, MASTER), self.new_master)
            self.assertEqual(app.read(DATA, DB), self.new_db)
            # The killed writer's temporary files are gone with the next start.
            self.assertEqual(sorted(os.listdir(app.path(DATA))),
                             sorted([MASTER, DB, e2e.SETTINGS, e2e.LINKS, e2e.LIST_WORKBOOK]))
            return outcome
        finally:
            app.remove()


if __name__ == "__main__":
    e2e.main()
