"""Broken and hostile files met at start-up by the real program.

Each case spoils one file of a finished installation and starts the program:
it must start (or refuse with a clear message), never crash, and leave the
user's files byte for byte as they were.
"""

import os
import random
import subprocess
import time
import unittest

import e2e_support as e2e
from e2e_support import DATA, DB, LINKS, MASTER, PHOTOS, SETTINGS

HANAKO = e2e.master_record("誕生日", e2e.SAMPLE_NAME, e2e.TOMORROW_2008, "自動計算", 1, 1)
ICHIRO = e2e.master_record("誕生日", "佐藤一郎", "1970/12/20", "自動計算", 2, 2)
# Bytes that are not code page 932: a lead byte with no valid trail byte.
NOT_CP932 = b"\x82\xff"
MASTER_UNREADABLE = "記念日マスタ.datは読み込めなかったため、変更せずにそのまま残します。"


def noise(size, seed):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


def with_name(record, offset, raw):
    """The record with a 20-byte text field at `offset` replaced by raw bytes."""
    raw = raw + b" " * (20 - len(raw))
    return record[:offset] + raw + record[offset + 20:]


def unprivileged():
    """Runs the program as nobody: as root the mode of a file stops nothing."""
    if os.geteuid() != 0:
        return ()
    return ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups")


class HostileFilesTest(unittest.TestCase):
    def setUp(self):
        self.app = e2e.Installation()
        self.app.first_start()
        self.db = self.app.read(DATA, DB)

    def tearDown(self):
        self.app.remove()

    def start_with(self, files, remove=()):
        """Writes the files (relative path: bytes), starts once, checks the run."""
        for name in remove:
            os.remove(self.app.path(name))
        for name, data in files.items():
            if not os.path.exists(self.app.path(name)) or self.app.read(name) != data:
                self.app.write(name, data)
        before = {name: e2e.sha256(self.app.path(name)) for name in files}
        result = self.app.run()
        self.assertEqual(result.returncode, 0, result.describe())
        for box in result.boxes:
            self.assertIn(box.title, (e2e.ERROR_TITLE, e2e.APPLICATION_TITLE), box)
            self.assertTrue(box.lines, box)
        for name, digest in before.items():
            self.assertEqual(e2e.sha256(self.app.path(name)), digest, name + " was changed")
        return result

    def assert_no_box(self, result):
        self.assertEqual(result.boxes, [], result.describe())

    def assert_reported(self, result, *texts):
        self.assertEqual(len(result.boxes), 1, result.describe())
        shown = "\n".join(result.boxes[0].lines)
        for text in texts:
            self.assertIn(text, shown)

    # The master file.

    def test_a_master_cut_inside_its_only_record_is_not_taken_for_a_first_start(self):
        result = self.start_with({os.path.join(DATA, MASTER): HANAKO[:40]})
        self.assert_reported(result, MASTER_UNREADABLE)
        self.assertEqual(self.app.read(DATA, DB), self.db)

    def test_a_master_with_a_partial_last_record_loses_only_that_record(self):
        self.start_with({os.path.join(DATA, MASTER): HANAKO + ICHIRO[:50]})
        # Nothing was regenerated either.
        self.assertEqual(self.app.read(DATA, DB), self.db)

    def test_a_master_with_text_that_is_not_code_page_932_is_left_alone(self):
        result = self.start_with({os.path.join(DATA, MASTER):
                                  HANAKO + with_name(ICHIRO, 20, NOT_CP932)})
        self.assert_reported(result, MASTER_UNREADABLE, "記念日マスタ.dat")
        self.assertEqual(self.app.read(DATA, DB), self.db)

    def test_a_master_of_binary_noise_is_left_alone(self):
        result = self.start_with({os.path.join(DATA, MASTER): noise(7 * 72, 1)})
        self.assert_reported(result, MASTER_UNREADABLE)

    def test_nul_filled_records_and_fields_read_as_empty(self):
        nul_name = with_name(ICHIRO, 20, bytes(20))
        nul_category = with_name(ICHIRO, 0, b"\0" * 20)
        master = HANAKO + bytes(72) + nul_name + nul_category
        self.app.write(os.path.join(DATA, MASTER), master)
        # A database newer than its master: only loaded, nothing regenerated.
        os.utime(self.app.path(DATA, DB))
        self.assert_no_box(self.start_with({os.path.join(DATA, MASTER): master}))
        self.assertEqual(self.app.read(DATA, DB), self.db)

    def test_impossible_dates_generate_nothing_and_stop_nothing(self):
        master = b"".join([
            HANAKO,
            e2e.master_record("誕生日", "二月三十日", "2021/02/30", "自動計算", 1, 2),
            e2e.master_record("旅行", "遠い未来", "99999/99/99", "毎年", 3, 3),
            e2e.master_record("結婚", "月なし", "2021/00/10", "自動計算", 4, 4),
        ])
        self.assert_no_box(self.start_with({os.path.join(DATA, MASTER): master},
                                           remove=[os.path.join(DATA, DB)]))
        records = e2e.db_records(self.app.read(DATA, DB))
        self.assertEqual(len(records), e2e.BIRTHDAY_OCCASIONS)
        self.assertEqual({r[1] for r in records}, {e2e.SAMPLE_NAME})

    def test_a_master_nobody_may_read_is_refused_with_a_message(self):
        path = self.app.path(DATA, MASTER)
        before = e2e.sha256(path)
        os.chmod(path, 0)
        prefix = unprivileged()
        if prefix:
            subprocess.run(["chown", "-R", "65534:65534", self.app.root], check=True)
        result = self.app.run(prefix=prefix)
        self.assertEqual(result.returncode, 0, result.describe())
        self.assert_reported(result, MASTER_UNREADABLE)
        self.assertEqual(os.stat(path).st_mode & 0o777, 0)
        os.chmod(path, 0o644)
        self.assertEqual(e2e.sha256(path), before)
        self.assertEqual(self.app.read(DATA, DB), self.db)

    # The anniversary database.

    def test_a_database_with_a_partial_last_record_is_only_loaded(self):
        self.assert_no_box(self.start_with({os.path.join(DATA, DB): self.db + b"2027/01"}))

    def test_a_database_with_text_that_is_not_code_page_932_is_reported_not_rebuilt(self):
        broken = self.db[:12] + NOT_CP932 + self.db[14:]
        self.assert_reported(self.start_with({os.path.join(DATA, DB): broken}), DB)

    def test_a_database_of_noise_nul_fields_and_impossible_dates(self):
        bad = (e2e.db_record("2021/02/30", "二月三十日", "誕生日")
               + e2e.db_record("99999/99/99", "遠い未来", "誕生日")
               + bytes(70) + noise(70, 2).replace(b"\x82", b"A"))
        result = self.start_with({os.path.join(DATA, DB): self.db + bad})
        for box in result.boxes:
            self.assertIn(DB, "\n".join(box.lines))

    # The settings file.

    def test_settings_of_one_line_noise_or_nothing(self):
        for data in (b'"\x83\x8f\x83\x93","OFF"\r\n', noise(300, 3), b"", b"\0" * 64,
                     b'"a","ON"\r\n"b","ON"\r\n"c",99999999999999999999\r\n'):
            with self.subTest(data=data[:20]):
                result = self.start_with({os.path.join(DATA, SETTINGS): data})
                for box in result.boxes:
                    self.assertIn(SETTINGS, "\n".join(box.lines))

    # The photo link file.

    def test_link_files_cut_short_undecodable_or_noise(self):
        link = e2e.link_record(e2e.SAMPLE_PHOTO, e2e.SAMPLE_NAME)
        for data in (link + link[:30], link[:60] + NOT_CP932 + link[62:], noise(82 * 3, 4)):
            with self.subTest(data=data[:20]):
                result = self.start_with({os.path.join(DATA, LINKS): data})
                for box in result.boxes:
                    self.assertIn(LINKS, "\n".join(box.lines))

    def test_the_upcoming_photos_never_leave_the_photo_folder(self):
        # Two birthdays in the next days; 花子's link names paths outside the
        # folder, 一郎's photo is not a picture. The one box, for 一郎's photo,
        # shows that the window filled its slots; 花子 gets the placeholder.
        links = b"".join([
            e2e.link_record("../../../../../../etc/passwd", e2e.SAMPLE_NAME),
            e2e.link_record("a/b.jpg", e2e.SAMPLE_NAME),
            e2e.link_record("broken.jpg", "佐藤一郎"),
        ])
        files = {
            os.path.join(DATA, MASTER): HANAKO + ICHIRO,
            os.path.join(DATA, LINKS): links,
            os.path.join(DATA, SETTINGS): e2e.settings_bytes("OFF", "ON"),
            os.path.join(PHOTOS, "broken.jpg"): b"not a picture\n" * 40,
        }
        os.makedirs(self.app.path(PHOTOS, "a"))
        files[os.path.join(PHOTOS, "a", "b.jpg")] = b"also not a picture"
        for name, data in files.items():
            self.app.write(name, data)
        os.remove(self.app.path(DATA, DB))
        before = {name: e2e.sha256(self.app.path(name)) for name in files}

        process, log = self.app.start()
        e2e.wait_for(lambda: e2e.boxes(log) or process.poll() is not None, 60,
                     "the broken photo's box")
        # Time for anything else to go wrong before the process is ended.
        time.sleep(1.0)
        self.assertIsNone(process.poll(), e2e.stderr_of(process))
        e2e.end(process)
        shown = e2e.boxes(log)
        self.assertEqual(len(shown), 1, shown)
        self.assertEqual(shown[0].title, e2e.ERROR_TITLE)
        text = "\n".join(shown[0].lines)
        self.assertIn("broken.jpg", text)
        self.assertNotIn("passwd", text)
        self.assertNotIn("b.jpg", text.replace("broken.jpg", ""))
        for name, digest in before.items():
            self.assertEqual(e2e.sha256(self.app.path(name)), digest, name)


if __name__ == "__main__":
    e2e.main()
