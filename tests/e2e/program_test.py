"""The built program started as a user starts it: copied alone into a fresh
folder, run offscreen until its calendar is painted, judged by its boxes and
the files it leaves."""

import os
import subprocess
import time
import unittest

import e2e_support as e2e
from e2e_support import DATA, DB, LINKS, MASTER, PHOTOS, SETTINGS


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.app = e2e.Installation()

    def tearDown(self):
        self.app.remove()

    def test_first_start_creates_the_folders_the_sample_and_the_defaults(self):
        result = self.app.run()
        self.assertEqual(result.returncode, 0, result.describe())

        self.assertEqual(len(result.boxes), 1, result.describe())
        box = result.boxes[0]
        self.assertEqual((box.title, box.icon, box.buttons), ("Memoran", "Question", "Ok"))
        self.assertEqual(box.lines, e2e.FIRST_START_LINES)

        self.assertTrue(os.path.isdir(self.app.path(DATA)))
        self.assertTrue(os.path.isdir(self.app.path(PHOTOS)))
        self.assertEqual(self.app.read(DATA, MASTER), e2e.master_record(
            "誕生日", e2e.SAMPLE_NAME, e2e.TOMORROW_2008, "自動計算", icon=1, number=1))

        db = self.app.read(DATA, DB)
        self.assertEqual(len(db), e2e.BIRTHDAY_OCCASIONS * e2e.DB_RECORD)
        records = e2e.db_records(db)
        self.assertEqual(records[0], (e2e.TOMORROW_2008, e2e.SAMPLE_NAME, "誕生日", "0", 1, 0))
        self.assertEqual([r[5] for r in records], list(range(e2e.BIRTHDAY_OCCASIONS)))
        for r in records:
            self.assertEqual((r[1], r[4]), (e2e.SAMPLE_NAME, 1), r)
            self.assertRegex(r[0], r"^\d{4}/\d\d/\d\d$")
        # Tomorrow is her 18th birthday, and the reminders can show it.
        self.assertIn(("2026/12/19", e2e.SAMPLE_NAME, "誕生日", "18", 1), [r[:5] for r in records])

        self.assertEqual(self.app.read(DATA, SETTINGS), e2e.DEFAULT_SETTINGS)
        self.assertEqual(self.app.read(DATA, LINKS),
                         e2e.link_record(e2e.SAMPLE_PHOTO, e2e.SAMPLE_NAME))
        self.assertTrue(e2e.is_jpeg(self.app.path(PHOTOS, e2e.SAMPLE_PHOTO)))
        self.assertTrue(e2e.is_jpeg(self.app.path(PHOTOS, e2e.PLACEHOLDER)))
        identified = subprocess.run(["identify", "-format", "%m", self.app.path(PHOTOS, e2e.PLACEHOLDER)],
                                    capture_output=True, text=True)
        self.assertEqual(identified.stdout, "JPEG", identified.stderr)

        # Nothing else, and no temporary file left behind.
        self.assertEqual(sorted(os.listdir(self.app.path(DATA))),
                         sorted([MASTER, DB, SETTINGS, LINKS, e2e.LIST_WORKBOOK]))
        self.assertEqual(sorted(os.listdir(self.app.path(PHOTOS))),
                         sorted([e2e.PLACEHOLDER, e2e.SAMPLE_PHOTO]))
        self.assertEqual(sorted(os.listdir(self.app.home)), sorted(["memoran", DATA, PHOTOS]))

    def test_an_empty_master_counts_as_a_first_start(self):
        self.app.write(os.path.join(DATA, MASTER), b"")
        self.app.write(os.path.join(DATA, DB), e2e.db_record("2020/01/01", "残り物", "誕生日"))
        result = self.app.run()
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual([b.lines for b in result.boxes], [e2e.FIRST_START_LINES])
        # The left-over database is replaced by the sample's.
        records = e2e.db_records(self.app.read(DATA, DB))
        self.assertEqual(len(records), e2e.BIRTHDAY_OCCASIONS)
        self.assertNotIn("残り物", {r[1] for r in records})

    def check_regenerated_silently(self, db_bytes):
        # Stored numbers that do not follow the positions: a gap (a record of
        # zero bytes) stays a gap, the numbers become the positions.
        self.app.write(os.path.join(DATA, MASTER), b"".join([
            e2e.master_record("誕生日", "山田太郎", "1990/04/01", "自動計算", icon=1, number=7),
            bytes(e2e.MASTER_RECORD),
            e2e.master_record("旅行", "北海道", "2027/01/10", "単独", icon=3, number=7),
        ]))
        if db_bytes is not None:
            self.app.write(os.path.join(DATA, DB), db_bytes)
        result = self.app.run()
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.boxes, [], "regenerated with a message")
        self.assertEqual(self.app.read(DATA, MASTER), b"".join([
            e2e.master_record("誕生日", "山田太郎", "1990/04/01", "自動計算", icon=1, number=1),
            bytes(e2e.MASTER_RECORD),
            e2e.master_record("旅行", "北海道", "2027/01/10", "単独", icon=3, number=3),
        ]))
        records = e2e.db_records(self.app.read(DATA, DB))
        self.assertEqual(len(records), e2e.BIRTHDAY_OCCASIONS + 1)
        self.assertEqual(records[0][:3], ("1990/04/01", "山田太郎", "誕生日"))
        self.assertEqual([r for r in records if r[1] == "北海道"],
                         [("2027/01/10", "北海道", "旅行", "0", 3, records.index(
                             next(r for r in records if r[1] == "北海道")))])
        self.assertEqual(self.app.read(DATA, SETTINGS), e2e.DEFAULT_SETTINGS)

    def test_a_master_without_a_database_is_regenerated_silently(self):
        self.check_regenerated_silently(None)

    def test_a_master_with_an_empty_database_is_regenerated_silently(self):
        self.check_regenerated_silently(b"")

    def test_with_both_files_present_nothing_is_rewritten(self):
        self.app.first_start()
        # A second later, so that a rewrite would show in the times too.
        time.sleep(1.1)
        before = e2e.snapshot(self.app.home)
        result = self.app.run()
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.boxes, [])
        after = e2e.snapshot(self.app.home)
        # The placeholder alone is written at every start.
        placeholder = os.path.join(PHOTOS, e2e.PLACEHOLDER)
        self.assertEqual(before.pop(placeholder)[3], after.pop(placeholder)[3])
        self.assertEqual(after, before)

    def test_a_second_instance_is_refused_and_a_kill_leaves_no_lock(self):
        self.app.first_start()
        placeholder = self.app.path(PHOTOS, e2e.PLACEHOLDER)
        os.remove(placeholder)
        first, first_log = self.app.start()
        # The placeholder is written late in the start, long after the lock.
        e2e.wait_for(lambda: os.path.exists(placeholder) or first.poll() is not None,
                     what="the first instance's start")
        self.assertIsNone(first.poll(), "the first instance ended")

        before = e2e.snapshot(self.app.home)
        second = self.app.run(timeout=60)
        self.assertEqual(second.returncode, 0, second.describe())
        self.assertEqual([(b.title, b.icon, b.buttons, b.lines) for b in second.boxes],
                         [("Memoran", "None", "Ok", [e2e.ALREADY_RUNNING])])
        self.assertEqual(e2e.snapshot(self.app.home), before, "the refused start wrote")
        self.assertIsNone(first.poll(), "the first instance ended")
        self.assertEqual(e2e.boxes(first_log), [])

        e2e.end(first)
        master = self.app.read(DATA, MASTER)
        third = self.app.run(timeout=60)
        self.assertEqual(third.returncode, 0, third.describe())
        self.assertEqual(third.boxes, [])
        self.assertEqual(self.app.read(DATA, MASTER), master)
        self.assertEqual(sorted(os.listdir(self.app.home)), sorted(["memoran", DATA, PHOTOS]))

    def test_a_start_outside_the_folder_still_uses_the_programs_own(self):
        # Started by a desktop entry from the home folder: the data stay beside it.
        elsewhere = os.path.join(self.app.root, "elsewhere")
        os.makedirs(elsewhere)
        log = self.app.new_box_log()
        env = self.app.environment(log, exit_when_shown=True)
        done = subprocess.run([self.app.executable], cwd=elsewhere, env=env,
                              capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(len(e2e.db_records(self.app.read(DATA, DB))), e2e.BIRTHDAY_OCCASIONS)


if __name__ == "__main__":
    e2e.main()
