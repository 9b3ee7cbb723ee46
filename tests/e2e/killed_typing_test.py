"""The real program on a display, typed into and killed (SIGKILL, as a crash
or a power cut ends it): after typing, and at many moments of the save that
follows, with its day's version in バックアップ/ and the unsaved rows kept in
the state folder. Each kill is timed from the moment the save's first file
appears, so that it lands in the save and not in the click before it.

Afterwards each file is its old or its new version, whole; a version in
バックアップ/ is the master as it was before the save; the typing is offered
back at the next start as long as the master does not hold it yet; and the
next start leaves no temporary file anywhere the program writes.
"""

import os
import time
import unittest

import e2e_support as e2e
from e2e_support import DATA, DB, MASTER

REGISTRATIONS = 3000
ROUNDS = 12
TYPED = "Kyoto"


class KilledTypingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require_display()
        cls.old_master = e2e.family(REGISTRATIONS)

    def start_typed(self, app):
        return e2e.start_typed(app, self.old_master, TYPED)

    def check_next_start(self, app, offered):
        result = app.run()
        self.assertEqual(result.returncode, 0, result.describe())
        texts = [box.lines[0] for box in result.boxes]
        self.assertEqual(texts, [e2e.OFFER] if offered else [], result.describe())
        # The killed writers' temporary files are gone with the next start.
        for name in (list(os.listdir(app.path(DATA))) + list(e2e.backups(app))
                     + list(e2e.state_files(app))):
            self.assertNotIn(e2e.TEMPORARY, name)

    def test_killed_after_typing(self):
        app = e2e.Installation()
        try:
            process, _ = self.start_typed(app)
            kept = e2e.state_files(app)[e2e.UNSAVED].decode("utf-8")
            self.assertIn("\t" + TYPED + "\t", kept)
            e2e.end(process)
            self.assertEqual(app.read(DATA, MASTER), self.old_master)
            # Offered and taken (the box log answers with the first button):
            # the file stays until a save.
            self.check_next_start(app, offered=True)
            self.assertIn(e2e.UNSAVED, e2e.state_files(app))
            print("killed after typing: offered back, %d bytes kept" % len(kept))
        finally:
            app.remove()

    def test_killed_at_any_moment_of_the_save(self):
        # How long a save of this master takes, from its first file to the
        # new database in place and the unsaved rows removed, looked at
        # without sleeping.
        app = e2e.Installation()
        try:
            process, frame = self.start_typed(app)
            old_db = os.stat(app.data(DB)).st_ino
            started = e2e.save_and_wait_for_it(app, process, frame)

            def ended():
                return (e2e.UNSAVED not in e2e.state_files(app)
                        and os.stat(app.data(DB)).st_ino != old_db)
            deadline = started + 60
            while not ended() and time.monotonic() < deadline:
                pass
            duration = time.monotonic() - started
            self.assertTrue(ended(), "the save did not end")
            new_files = (app.read(DATA, MASTER), app.read(DATA, DB))
            e2e.end(process)
        finally:
            app.remove()
        self.assertNotEqual(new_files[0], self.old_master)
        print("save of %d registrations with its backup: %.3f s from its first file"
              % (REGISTRATIONS, duration))

        outcomes = {}
        for n in range(ROUNDS):
            # Denser early on, where the backup and the master are written.
            delay = duration * 1.1 * (n / (ROUNDS - 1)) ** 2
            with self.subTest(round=n, delay=round(delay, 3)):
                outcome = self.kill_during_save(delay, new_files)
                print("killed %.3f s into the save: master %s, backup %s, unsaved rows %s,"
                      " database %s" % ((delay,) + outcome))
                outcomes[outcome] = outcomes.get(outcome, 0) + 1
        print("outcomes:", outcomes)
        # Timed from the save's first file, the early kills cut it short.
        whole = ("new", "kept", "gone", "new")
        self.assertTrue(set(outcomes) - {whole}, outcomes)

    def kill_during_save(self, delay, new_files):
        new_master, new_db = new_files
        app = e2e.Installation()
        try:
            process, frame = self.start_typed(app)
            # Made from the old master at the start.
            old_db = app.read(DATA, DB)
            started = e2e.save_and_wait_for_it(app, process, frame)
            time.sleep(max(0.0, started + delay - time.monotonic()))
            e2e.end(process)

            master = app.read(DATA, MASTER)
            self.assertIn(master, (self.old_master, new_master), "a master cut short")
            db = app.read(DATA, DB) if os.path.exists(app.data(DB)) else None
            self.assertIn(db, (None, b"", old_db, new_db),
                          "a database cut short: %r bytes" % (db and len(db)))
            kept = {n: b for n, b in e2e.backups(app).items() if e2e.TEMPORARY not in n}
            self.assertLessEqual(len(kept), 1, kept.keys())
            for name, data in kept.items():
                self.assertTrue(name.endswith("_日次.dat"), name)
                self.assertEqual(data, self.old_master, "a version cut short")
            unsaved = e2e.state_files(app).get(e2e.UNSAVED)
            if unsaved is not None:
                self.assertTrue(unsaved.startswith(b"memoraku unsaved rows 1\n"))
                self.assertTrue(unsaved.endswith(b"\n"))
            # Offered only while the master does not hold the typing yet.
            self.check_next_start(app, offered=unsaved is not None and master != new_master)
            if master == new_master:
                self.assertNotIn(e2e.UNSAVED, e2e.state_files(app))
            return ("new" if master == new_master else "old",
                    "kept" if kept else "none",
                    "kept" if unsaved is not None else "gone",
                    "absent" if not db else "new" if db == new_db else "old")
        finally:
            app.remove()


if __name__ == "__main__":
    e2e.main()
