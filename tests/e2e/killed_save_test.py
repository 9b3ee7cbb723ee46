"""The real program killed (SIGKILL, as a power cut ends it) in the middle of
saving a large master and its database: the start's own save (renumbering a
master made elsewhere) at many moments, each timed from the moment the
master's temporary file appears; and 保存 pressed on the registration screen,
killed the moment the master's temporary file appears (before its rename) or
the moment the master is another file (after it).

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
TYPED = "Osaka"
# Kills of the screen's save until both an old and a new master were seen.
SCREEN_ROUNDS = 12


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
            inode = os.stat(app.data(MASTER)).st_ino
            if with_old_db:
                path = app.write(os.path.join(DATA, DB), self.old_db)
                # Older than its master, as a database the master has outgrown.
                past = time.time() - 3600
                os.utime(path, (past, past))
            process, _ = app.start(exit_when_shown=True)
            saving = e2e.wait_for_the_save(app, process)
            time.sleep(max(0.0, saving + delay - time.monotonic()))
            e2e.end(process)

            # The old bytes until the rename, the new ones after it.
            master = app.read(DATA, MASTER)
            replaced = os.stat(app.data(MASTER)).st_ino != inode
            self.assertTrue(master in (self.old_master, self.new_master),
                            "a master cut short: %d bytes" % len(master))
            self.assertEqual(master == self.new_master, replaced)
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


class KilledScreenSaveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require_display()
        cls.old_master = e2e.family(REGISTRATIONS)
        app = e2e.Installation()
        try:
            process, frame = e2e.start_typed(app, cls.old_master, TYPED)
            # Made from the old master at the start.
            cls.old_db = app.read(DATA, DB)
            old_db = os.stat(app.data(DB)).st_ino
            e2e.click_save(frame).wait(timeout=30)
            e2e.wait_for(lambda: os.path.exists(app.data(DB))
                         and os.stat(app.data(DB)).st_ino != old_db, 60, "the save")
            cls.new_master = app.read(DATA, MASTER)
            cls.new_db = app.read(DATA, DB)
            e2e.end(process)
        finally:
            app.remove()
        assert TYPED.encode("cp932") in cls.new_master
        assert len(cls.new_master) == len(cls.old_master)
        assert cls.new_db != cls.old_db and len(cls.new_db) % e2e.DB_RECORD == 0

    def test_killed_before_and_after_the_masters_rename(self):
        outcomes = []
        for n in range(SCREEN_ROUNDS):
            moment = "temporary file" if n % 2 == 0 else "master replaced"
            with self.subTest(round=n, moment=moment):
                outcome = self.kill_the_save(moment)
                print("killed at the %s: master %s, database %s" % ((moment,) + outcome))
                outcomes.append(outcome)
            if n >= 3 and {o[0] for o in outcomes} >= {"old", "new"}:
                break
        # A kill before the rename keeps the old master, one after it gives
        # the new one: both whole, so the save never cut the master short.
        self.assertEqual({o[0] for o in outcomes}, {"old", "new"}, outcomes)

    def kill_the_save(self, moment):
        app = e2e.Installation()
        try:
            process, frame = e2e.start_typed(app, self.old_master, TYPED)
            inode = os.stat(app.data(MASTER)).st_ino
            clicking = e2e.click_save(frame)
            try:
                # Polled without sleeping; the temporary file is named after
                # the master. Missed between two looks, the master is
                # already replaced: then the new one is expected.
                first = ((DATA, "." + MASTER),) if moment == "temporary file" else ()
                e2e.wait_for_the_save(app, process, first, inode)
                e2e.end(process)
            finally:
                clicking.wait(timeout=30)

            # Nothing of the program runs now: the master is the file it was
            # when killed. Renamed into place only once whole, it holds the
            # old bytes until the rename and the new ones after.
            replaced = os.stat(app.data(MASTER)).st_ino != inode
            if moment == "master replaced":
                self.assertTrue(replaced)
            master = app.read(DATA, MASTER)
            expected = self.new_master if replaced else self.old_master
            self.assertTrue(master == expected, "a master cut short or wrong: %d bytes, %s file"
                            % (len(master), "another" if replaced else "the same"))
            db = app.read(DATA, DB) if os.path.exists(app.data(DB)) else None
            self.assertIn(db, (None, b"", self.old_db, self.new_db),
                          "a database cut short: %r bytes" % (db and len(db)))
            for name, data in e2e.backups(app).items():
                if e2e.TEMPORARY not in name:
                    self.assertEqual(data, self.old_master, "a version cut short")
            unsaved = e2e.state_files(app).get(e2e.UNSAVED)

            # The next start: the typing offered back while the master lacks
            # it, the database the one of the master on disk (regenerated
            # when it is not), no temporary file left.
            result = app.run()
            self.assertEqual(result.returncode, 0, result.describe())
            offered = unsaved is not None and not replaced
            self.assertEqual([box.lines[0] for box in result.boxes], [e2e.OFFER] if offered else [],
                             result.describe())
            self.assertTrue(app.read(DATA, MASTER) == expected)
            self.assertTrue(app.read(DATA, DB) == (self.new_db if replaced else self.old_db),
                            "the database does not belong to the master")
            for name in (os.listdir(app.path(DATA)) + list(e2e.backups(app))
                         + list(e2e.state_files(app))):
                self.assertNotIn(e2e.TEMPORARY, name)
            return ("new" if replaced else "old",
                    "absent" if not db else "new" if db == self.new_db else "old")
        finally:
            app.remove()


if __name__ == "__main__":
    e2e.main()
