"""memoran --notify end to end, on a private session bus.

Run under dbus-run-session: each case prepares a program folder, starts our
notification server when the case wants one, runs the built program with
MEMORAKU_HOME and MEMORAKU_TODAY, and checks the recorded Notify calls, the
exit status, stderr and that the folder is byte for byte as it was.
"""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
MEMORAN = None
TODAY = "2026-12-18"  # a Friday

DB_NAME = "記念日データ.dat"
LINKS_NAME = "写真書庫.dat"
SETTINGS_NAME = "Memoran設定.int"
PHOTO_FOLDER = "顔写真書庫"


def field(text, width):
    data = text.encode("cp932")
    assert len(data) <= width
    return data + b" " * (width - len(data))


def db_record(date, name, label, sequence=0):
    return (field(date, 12) + field(name, 20) + field(label, 20) + field("1", 12)
            + (1).to_bytes(2, "little") + sequence.to_bytes(4, "little"))


def link_record(file_name, name):
    return field(file_name, 60) + field(name, 20) + b"\r\n"


def settings_bytes(range_days):
    text = ('"ワンポイントコメント表示","ON"\r\n"直近のイベント表示","ON"\r\n'
            '"イベント検索範囲日",%d\r\n' % range_days)
    return text.encode("cp932")


def snapshot(folder):
    """Every entry under the folder with its kind, mode, size, time and bytes."""
    seen = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            digest = ""
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            seen[os.path.relpath(path, folder)] = (st.st_mode, st.st_size, st.st_mtime_ns, digest)
    return seen


class Server:
    def __init__(self, folder):
        self.record = os.path.join(folder, "calls.jsonl")
        ready = os.path.join(folder, "ready")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "notification_server.py"),
             "--record", self.record, "--ready", ready])
        deadline = time.monotonic() + 20
        while not os.path.exists(ready):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the notification server did not start")
            time.sleep(0.02)

    def lines(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def calls(self):
        return [line for line in self.lines() if "closed" not in line]

    def closed(self):
        return [line["closed"] for line in self.lines() if "closed" in line]

    def clear(self):
        if os.path.exists(self.record):
            os.remove(self.record)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=20)


class NotifyTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="memoran-notify-")
        self.home = os.path.join(self.work, "home")
        self.data = os.path.join(self.home, "DataCabinet")
        self.photos = os.path.join(self.home, PHOTO_FOLDER)
        os.makedirs(self.data)
        os.makedirs(self.photos)
        # The state (the day last notified) lives outside the program folder.
        self.state_home = os.path.join(self.work, "state")
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def write(self, name, data):
        with open(os.path.join(self.data, name), "wb") as f:
            f.write(data)

    def prepare(self, records, links=(), range_days=None):
        self.write(DB_NAME, b"".join(db_record(*r) for r in records))
        self.write(LINKS_NAME, b"".join(link_record(*l) for l in links))
        if range_days is not None:
            self.write(SETTINGS_NAME, settings_bytes(range_days))

    def run_memoran(self, *arguments, env_extra=None):
        env = dict(os.environ, MEMORAKU_HOME=self.home, MEMORAKU_TODAY=TODAY, LANG="C.UTF-8",
                   XDG_STATE_HOME=self.state_home)
        # A --notify run must not need a display.
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(env_extra or {})
        before = snapshot(self.home)
        command = list(arguments) if arguments and arguments[0] == "--sync" else [
            "--notify", *arguments]
        result = subprocess.run([MEMORAN, *command], env=env, capture_output=True, timeout=60)
        self.assertEqual(snapshot(self.home), before, "the program folder changed")
        return result

    def start_server(self):
        self.server = Server(self.work)
        return self.server

    def test_notices_in_order_with_faces_and_the_summary_notice_past_five(self):
        with open(os.path.join(self.photos, "hanako.jpg"), "wb") as f:
            f.write(b"\xff\xd8\xff\xd9")
        # Filed out of order; 一郎's photo is linked but missing on disk.
        self.prepare([
            ("2026/12/25", "佐藤一郎", "還暦"),
            ("2026/12/18", "山田花子", "誕生日"),
            ("2026/12/17", "過去の人", "誕生日"),
            ("2026/12/20", "山田太郎", "結婚記念日"),
            ("2027/1/1", "鈴木次郎", "七回忌"),
            ("2026/12/19", "田中三郎", "誕生日"),
            ("2027/01/02", "範囲外", "誕生日"),
            ("2026/12/22", "高橋四郎", "誕生日"),
        ], links=[("hanako.jpg", "山田花子"), ("ichiro.jpg", "佐藤一郎"),
                  ("other.jpg", "山田花子")])
        server = self.start_server()
        result = self.run_memoran()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        calls = server.calls()
        self.assertEqual([c["summary"] for c in calls], [
            "今日　山田花子　誕生日 1歳",
            "あと 1日　田中三郎　誕生日 1歳",
            "あと 2日　山田太郎　結婚記念日",
            "あと 4日　高橋四郎　誕生日 1歳",
            "ほか 2件",
        ])
        self.assertEqual([c["body"] for c in calls[:4]], [
            "2026/12/18 金曜日", "2026/12/19 土曜日", "2026/12/20 日曜日", "2026/12/22 火曜日"])
        self.assertEqual(calls[0]["hints"].get("image-path"),
                         os.path.join(self.photos, "hanako.jpg"))
        for call in calls[1:]:
            self.assertNotIn("image-path", call["hints"], call["summary"])
        for call in calls:
            self.assertEqual(call["app_name"], "Memoran")
            self.assertEqual(call["app_icon"], "memoran")
            self.assertEqual(call["replaces_id"], 0)

    def test_five_are_posted_one_by_one_with_a_linked_face_that_exists(self):
        with open(os.path.join(self.photos, "ichiro.jpg"), "wb") as f:
            f.write(b"\xff\xd8\xff\xd9")
        self.prepare([("2027/1/1", "佐藤一郎", "還暦")] +
                     [("2026/12/%d" % (18 + i), "人%d" % i, "誕生日") for i in range(4)],
                     links=[("ichiro.jpg", "佐藤一郎")])
        server = self.start_server()
        result = self.run_memoran()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        calls = server.calls()
        self.assertEqual(len(calls), 5)
        self.assertEqual(calls[-1]["summary"], "あと 14日　佐藤一郎　還暦")
        self.assertEqual(calls[-1]["body"], "2027/01/01 金曜日")
        self.assertEqual(calls[-1]["hints"].get("image-path"),
                         os.path.join(self.photos, "ichiro.jpg"))

    def test_the_settings_range_limits_the_notices(self):
        self.prepare([("2026/12/21", "三日後", "誕生日"), ("2026/12/22", "四日後", "誕生日")],
                     range_days=3)
        server = self.start_server()
        result = self.run_memoran()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual([c["summary"] for c in server.calls()], ["あと 3日　三日後　誕生日 1歳"])

    def test_nothing_to_announce_posts_nothing_and_succeeds(self):
        self.prepare([("2026/12/17", "昨日", "誕生日")])
        server = self.start_server()
        result = self.run_memoran()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(server.calls(), [])

    def test_without_a_notification_service_it_fails_with_one_line(self):
        self.prepare([("2026/12/18", "山田花子", "誕生日")])
        result = self.run_memoran()
        self.assertNotEqual(result.returncode, 0)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("no notification service answered", lines[0])

    def test_without_a_session_bus_it_fails_with_one_line(self):
        self.prepare([("2026/12/18", "山田花子", "誕生日")])
        result = self.run_memoran(env_extra={
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.work, "no-bus")})
        self.assertNotEqual(result.returncode, 0)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("no session bus", lines[0])

    def test_an_unreadable_or_missing_data_file_posts_nothing(self):
        def replace_with_folder(name):
            os.remove(os.path.join(self.data, name))
            os.makedirs(os.path.join(self.data, name))

        # A lead byte followed by a space: the date of a record in range is fine,
        # its name is not code page 932.
        undecodable = db_record("2026/12/18", "A", "B")[:12] + b"\x81" + b" " * 57
        cases = [
            ("database is a folder", lambda: replace_with_folder(DB_NAME), DB_NAME, True),
            ("database missing", lambda: os.remove(os.path.join(self.data, DB_NAME)), DB_NAME,
             False),
            ("database not Shift_JIS", lambda: self.write(DB_NAME, undecodable), DB_NAME, True),
        ]
        server = self.start_server()
        for what, spoil, named, stays in cases:
            with self.subTest(what):
                shutil.rmtree(self.data)
                os.makedirs(self.data)
                self.prepare([("2026/12/18", "山田花子", "誕生日")])
                spoil()
                result = self.run_memoran()
                self.assertNotEqual(result.returncode, 0)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(named, lines[0])
                self.assertIn("no notification was posted", lines[0])
                self.assertEqual(server.calls(), [])
                # Nothing created in place of a missing file.
                self.assertEqual(os.path.exists(os.path.join(self.data, named)), stays)

    def test_without_the_link_file_the_notices_go_out_without_faces(self):
        def replace_with_folder(name):
            os.remove(os.path.join(self.data, name))
            os.makedirs(os.path.join(self.data, name))

        cases = [
            ("link file is a folder", lambda: replace_with_folder(LINKS_NAME), True),
            ("link file missing", lambda: os.remove(os.path.join(self.data, LINKS_NAME)), False),
        ]
        server = self.start_server()
        for what, spoil, stays in cases:
            with self.subTest(what):
                shutil.rmtree(self.data)
                os.makedirs(self.data)
                shutil.rmtree(self.state_home, ignore_errors=True)
                server.clear()
                self.prepare([("2026/12/18", "山田花子", "誕生日")])
                spoil()
                result = self.run_memoran()
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(LINKS_NAME, lines[0])
                self.assertIn("shown without faces", lines[0])
                calls = server.calls()
                self.assertEqual(len(calls), 1, calls)
                self.assertIn("山田花子", calls[0]["summary"])
                self.assertNotIn("image-path", calls[0]["hints"])
                self.assertEqual(os.path.exists(os.path.join(self.data, LINKS_NAME)), stays)

    def notice_state(self):
        found = []
        for root, _, files in os.walk(self.state_home):
            found += [os.path.join(root, f) for f in files if f == "notice_state"]
        self.assertEqual(len(found), 1, found)
        return found[0]

    def test_a_days_notices_are_posted_once_and_the_next_days_replace_them(self):
        self.prepare([("2026/12/18", "山田花子", "誕生日"), ("2026/12/19", "田中三郎", "還暦"),
                      ("2026/12/20", "山田太郎", "結婚記念日")])
        server = self.start_server()
        # The morning timer: the calendar sync first (none set up), then the notices.
        self.assertEqual(self.run_memoran("--sync").returncode, 0)
        result = self.run_memoran()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        first = server.calls()
        self.assertEqual([c["replaces_id"] for c in first], [0, 0, 0])
        self.assertTrue(self.notice_state().startswith(
            os.path.join(self.state_home, "memoraku") + os.sep))

        # The login entry on the same morning posts nothing more.
        server.clear()
        result = self.run_memoran()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        self.assertEqual(server.calls(), [])

        # The next day's two notices take the places of the first two; the
        # third is taken down.
        ids = [int(line.split("\t")[1]) for line in open(self.notice_state(), encoding="utf-8")
               if line.startswith("id\t")]
        self.assertEqual(len(ids), 3)
        result = self.run_memoran(env_extra={"MEMORAKU_TODAY": "2026-12-19"})
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual([(c["summary"], c["replaces_id"]) for c in server.calls()], [
            ("今日　田中三郎　還暦", ids[0]), ("あと 1日　山田太郎　結婚記念日", ids[1])])
        self.assertEqual(server.closed(), [ids[2]])

        # A day with nothing ahead takes the rest down and posts nothing.
        server.clear()
        result = self.run_memoran(env_extra={"MEMORAKU_TODAY": "2026-12-21"})
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(server.calls(), [])
        self.assertEqual(len(server.closed()), 2)

    def test_a_failed_posting_is_posted_again(self):
        self.prepare([("2026/12/18", "山田花子", "誕生日")])
        result = self.run_memoran()
        self.assertNotEqual(result.returncode, 0)
        server = self.start_server()
        result = self.run_memoran()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(len(server.calls()), 1)

    def test_without_a_state_folder_the_notices_are_posted_with_a_warning(self):
        self.prepare([("2026/12/18", "山田花子", "誕生日")])
        server = self.start_server()
        for run in range(2):
            result = self.run_memoran(env_extra={"XDG_STATE_HOME": "relative", "HOME": ""})
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            lines = result.stderr.decode().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("no state folder", lines[0])
        self.assertEqual(len(server.calls()), 2)
        self.assertFalse(os.path.exists(self.state_home))

    def test_print_writes_one_line_per_occasion_without_a_bus(self):
        records = [("2026/12/25", "佐藤一郎", "還暦"), ("2026/12/18", "山田花子", "誕生日"),
                   ("2027/1/1", "鈴木次郎", "七回忌"), ("2026/12/19", "田中三郎", "誕生日"),
                   ("2026/12/20", "山田太郎", "結婚記念日"), ("2026/12/22", "高橋四郎", "誕生日")]
        cases = [
            ("all six, soonest first", "2026-12-18", None,
             "0\t2026/12/18\t金曜日\t山田花子\t誕生日\n"
             "1\t2026/12/19\t土曜日\t田中三郎\t誕生日\n"
             "2\t2026/12/20\t日曜日\t山田太郎\t結婚記念日\n"
             "4\t2026/12/22\t火曜日\t高橋四郎\t誕生日\n"
             "7\t2026/12/25\t金曜日\t佐藤一郎\t還暦\n"
             "14\t2027/01/01\t金曜日\t鈴木次郎\t七回忌\n"),
            ("a range of two from the settings", "2026-12-18", 2,
             "0\t2026/12/18\t金曜日\t山田花子\t誕生日\n"
             "1\t2026/12/19\t土曜日\t田中三郎\t誕生日\n"
             "2\t2026/12/20\t日曜日\t山田太郎\t結婚記念日\n"),
            ("another today", "2026-12-26", None, "6\t2027/01/01\t金曜日\t鈴木次郎\t七回忌\n"),
            ("nothing ahead", "2027-01-02", None, ""),
        ]
        for what, today, range_days, expected in cases:
            with self.subTest(what):
                settings = os.path.join(self.data, SETTINGS_NAME)
                if os.path.exists(settings):
                    os.remove(settings)
                self.prepare(records, range_days=range_days)
                result = self.run_memoran("--print", env_extra={
                    "MEMORAKU_TODAY": today,
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.work, "no-bus")})
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(result.stdout.decode("utf-8"), expected)
                self.assertEqual(result.stderr, b"")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--memoran", required=True)
    args, rest = parser.parse_known_args()
    MEMORAN = args.memoran
    unittest.main(argv=[sys.argv[0]] + rest)
