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
import subprocess
import time
import unittest

import e2e_support as e2e
from e2e_support import DATA, DB, MASTER

FRAME = "^Memoraku$"
REGISTRATIONS = 3000
ROUNDS = 12
TYPED = "Kyoto"
OFFER = "前回保存されなかった入力があります。復元しますか?"
BACKUPS = "バックアップ"
UNSAVED = "unsaved-rows.txt"
# Pixels inside the frame: the bar's 記念日登録, the name cell of row 2 and
# 保存 (the frame's layout is in twips, 15 to a pixel).
REGISTRATION_BUTTON = (300, 24)
NAME_CELL_ROW_2 = (237, 239)
SAVE_BUTTON = (462, 98)


def window_ids(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True)
    return [int(w) for w in found.stdout.split()]


def click(window, at):
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(at[0]), str(at[1]),
                    "click", "1"], check=True)


def state_files(app):
    """The files under the installation's state folder, by name."""
    found = {}
    for folder, _, names in os.walk(app.state):
        for name in names:
            try:
                with open(os.path.join(folder, name), "rb") as f:
                    found[name] = f.read()
            except FileNotFoundError:
                pass  # a temporary file renamed while the program runs
    return found


def save_and_wait_for_it(app, process, frame):
    """保存 clicked; returns the moment the save's first file appears: its
    day's version in バックアップ/ (temporary or whole), else the master's.
    The click is not waited for: a save can end before xdotool does."""
    inode = os.stat(app.data(MASTER)).st_ino
    clicking = subprocess.Popen(["xdotool", "mousemove", "--window", str(frame),
                                 str(SAVE_BUTTON[0]), str(SAVE_BUTTON[1]), "click", "1"])
    try:
        return e2e.wait_for_the_save(app, process, ((BACKUPS, ""), (DATA, "." + MASTER)), inode)
    finally:
        clicking.wait(timeout=30)


def backups(app):
    folder = app.path(BACKUPS)
    return {n: app.read(BACKUPS, n) for n in os.listdir(folder)} if os.path.isdir(folder) else {}


class KilledTypingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise unittest.SkipTest("no display: run under xvfb-run")
        cls.old_master = e2e.family(REGISTRATIONS)

    def start_typed(self, app):
        """The program up with TYPED in row 2's name; returns the process
        once the unsaved rows are in the state folder."""
        app.write(os.path.join(DATA, MASTER), self.old_master)
        app.write(os.path.join(DATA, e2e.SETTINGS), e2e.settings_bytes("OFF", "OFF"))
        for _ in range(3):
            process, _ = app.start(display=True)
            e2e.wait_for(lambda: window_ids(FRAME) or process.poll() is not None, 60, "the frame")
            # Another test's xvfb-run may briefly hold the display's number.
            if process.poll() is None or "could not connect to display" not in e2e.stderr_of(process):
                break
            time.sleep(1.0)
        self.assertIsNone(process.poll(), e2e.stderr_of(process))
        frame = window_ids(FRAME)[0]
        # The frame answers once the start is through.
        time.sleep(1.0)
        click(frame, REGISTRATION_BUTTON)
        time.sleep(0.5)
        click(frame, NAME_CELL_ROW_2)
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", "--delay", "50", TYPED], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        e2e.wait_for(lambda: UNSAVED in state_files(app), 20, "the unsaved rows kept")
        return process, frame

    def check_next_start(self, app, offered):
        result = app.run()
        self.assertEqual(result.returncode, 0, result.describe())
        texts = [box.lines[0] for box in result.boxes]
        self.assertEqual(texts, [OFFER] if offered else [], result.describe())
        # The killed writers' temporary files are gone with the next start.
        for name in list(os.listdir(app.path(DATA))) + list(backups(app)) + list(state_files(app)):
            self.assertNotIn(".memoran-tmp-", name)

    def test_killed_after_typing(self):
        app = e2e.Installation()
        try:
            process, _ = self.start_typed(app)
            kept = state_files(app)[UNSAVED].decode("utf-8")
            self.assertIn("\t" + TYPED + "\t", kept)
            e2e.end(process)
            self.assertEqual(app.read(DATA, MASTER), self.old_master)
            # Offered and taken (the box log answers with the first button):
            # the file stays until a save.
            self.check_next_start(app, offered=True)
            self.assertIn(UNSAVED, state_files(app))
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
            started = save_and_wait_for_it(app, process, frame)

            def ended():
                return UNSAVED not in state_files(app) and os.stat(app.data(DB)).st_ino != old_db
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
            started = save_and_wait_for_it(app, process, frame)
            time.sleep(max(0.0, started + delay - time.monotonic()))
            e2e.end(process)

            master = app.read(DATA, MASTER)
            self.assertIn(master, (self.old_master, new_master), "a master cut short")
            db = app.read(DATA, DB) if os.path.exists(app.data(DB)) else None
            self.assertIn(db, (None, b"", old_db, new_db),
                          "a database cut short: %r bytes" % (db and len(db)))
            kept = {n: b for n, b in backups(app).items() if ".memoran-tmp-" not in n}
            self.assertLessEqual(len(kept), 1, kept.keys())
            for name, data in kept.items():
                self.assertTrue(name.endswith("_日次.dat"), name)
                self.assertEqual(data, self.old_master, "a version cut short")
            unsaved = state_files(app).get(UNSAVED)
            if unsaved is not None:
                self.assertTrue(unsaved.startswith(b"memoraku unsaved rows 1\n"))
                self.assertTrue(unsaved.endswith(b"\n"))
            # Offered only while the master does not hold the typing yet.
            self.check_next_start(app, offered=unsaved is not None and master != new_master)
            if master == new_master:
                self.assertNotIn(UNSAVED, state_files(app))
            return ("new" if master == new_master else "old",
                    "kept" if kept else "none",
                    "kept" if unsaved is not None else "gone",
                    "absent" if not db else "new" if db == new_db else "old")
        finally:
            app.remove()


if __name__ == "__main__":
    e2e.main()
