"""What the end-to-end tests share: a portable installation in a fresh
temporary folder (the built executable copied into it), the data files' byte
layouts written from readable tables, the program run as a process of its own
with its boxes logged (MEMORAKU_BOX_LOG), and snapshots of the user's files.

The tests look only at what a user or the data files show.
"""

import hashlib
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

TODAY = "2026-12-18"
TOMORROW_2008 = "2008/12/19"  # the first-start sample's birthday for TODAY

DATA = "DataCabinet"
PHOTOS = "顔写真書庫"
MASTER = "記念日マスタ.dat"
DB = "記念日データ.dat"
SETTINGS = "Memoran設定.int"
LINKS = "写真書庫.dat"
FOLDER_CSV = "MyFileDir.csv"
PLACEHOLDER = "No_Data.JPG"
LIST_WORKBOOK = "◆記念日検索出力.xls"

MASTER_RECORD = 72
DB_RECORD = 70
LINK_RECORD = 82

SAMPLE_NAME = "鈴木花子"
SAMPLE_PHOTO = "S011.JPG"
# A birthday registration generates this many occasions.
BIRTHDAY_OCCASIONS = 142

FIRST_START_LINES = ["記念日マスタ.datがないので１件のみ", "サンプルデータを生成します。"]
ALREADY_RUNNING = "このアプリケーションは　すでに起動されています。"
APPLICATION_TITLE = "Memoran"
ERROR_TITLE = "エラー発生表示"

DEFAULT_SETTINGS = ('"ワンポイントコメント表示","ON"\r\n'
                    '"直近のイベント表示","ON"\r\n'
                    '"イベント検索範囲日",14\r\n').encode("cp932")

MEMORAN = None  # set by main() from --memoran


def field(text, width):
    data = text.encode("cp932") if isinstance(text, str) else text
    assert len(data) <= width, text
    return data + b" " * (width - len(data))


def master_record(category, name, date, frequency, icon=0, number=1):
    return (field(category, 20) + field(name, 20) + field(date, 12) + field(frequency, 12)
            + icon.to_bytes(2, "little", signed=True)
            + number.to_bytes(4, "little", signed=True) + b"\r\n")


def db_record(date, name, label, years="1", icon=0, sequence=0):
    return (field(date, 12) + field(name, 20) + field(label, 20) + field(years, 12)
            + icon.to_bytes(2, "little", signed=True)
            + sequence.to_bytes(4, "little", signed=True))


def link_record(file_name, name):
    return field(file_name, 60) + field(name, 20) + b"\r\n"


def settings_bytes(comment="ON", upcoming="ON", days=14):
    return ('"ワンポイントコメント表示","%s"\r\n"直近のイベント表示","%s"\r\n'
            '"イベント検索範囲日",%d\r\n' % (comment, upcoming, days)).encode("cp932")


def text_of(data):
    """A fixed field read back: cut at NUL, code page 932, spaces trimmed."""
    return data.split(b"\0", 1)[0].decode("cp932").strip(" ")


def db_records(data):
    """(date, name, label, years, icon, sequence) of every whole record."""
    out = []
    for i in range(len(data) // DB_RECORD):
        r = data[i * DB_RECORD:(i + 1) * DB_RECORD]
        out.append((text_of(r[0:12]), text_of(r[12:32]), text_of(r[32:52]), text_of(r[52:64]),
                    int.from_bytes(r[64:66], "little", signed=True),
                    int.from_bytes(r[66:70], "little", signed=True)))
    return out


def is_jpeg(path):
    with open(path, "rb") as f:
        data = f.read()
    return data[:3] == b"\xff\xd8\xff" and data.rstrip(b"\0")[-2:] == b"\xff\xd9"


def snapshot(folder, skip=()):
    """Every entry under the folder: kind and mode, size, modification time, sha256."""
    seen = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if rel in skip:
                continue
            st = os.lstat(path)
            digest = ""
            if stat.S_ISREG(st.st_mode) and os.access(path, os.R_OK):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            seen[rel] = (st.st_mode, st.st_size, st.st_mtime_ns, digest)
    return seen


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Box:
    """One logged message box: title, icon, buttons and its lines."""

    def __init__(self, line):
        self.title, self.icon, self.buttons, text = line.split("\t", 3)
        self.text = text.replace("\\r", "\r").replace("\\n", "\n")
        self.lines = [l for l in self.text.split("\r  \r") if l]

    def __repr__(self):
        return "Box(%r, %r, %r, %r)" % (self.title, self.icon, self.buttons, self.lines)


class Run:
    def __init__(self, returncode, stderr, boxes):
        self.returncode = returncode
        self.stderr = stderr
        self.boxes = boxes

    def describe(self):
        return "exit %r, boxes %r, stderr:\n%s" % (self.returncode, self.boxes, self.stderr)


class Installation:
    """The executable alone in a fresh folder, as a user unpacks it.

    The folder tree is readable by everyone, so that a case can run the
    program as an unprivileged user; the box log lives outside the program
    folder, so that snapshots of it see only the program's own files.
    """

    def __init__(self, prefix="memoran-e2e-"):
        self.root = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.root, 0o755)
        self.home = os.path.join(self.root, "program")
        self.logs = os.path.join(self.root, "logs")
        self.runtime = os.path.join(self.root, "runtime")
        self.state = os.path.join(self.root, "state")
        os.makedirs(self.home)
        os.makedirs(self.logs)
        os.makedirs(self.runtime, mode=0o700)
        self.executable = os.path.join(self.home, "memoran")
        shutil.copy2(MEMORAN, self.executable)
        self._runs = 0
        self.processes = []

    def remove(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()
        subprocess.run(["chmod", "-R", "u+rwX", self.root], check=False)
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.home, *parts)

    def data(self, name):
        return self.path(DATA, name)

    def read(self, *parts):
        with open(self.path(*parts), "rb") as f:
            return f.read()

    def write(self, relative, data):
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def environment(self, box_log, exit_when_shown, extra=None, display=False):
        env = {k: v for k, v in os.environ.items() if not k.startswith("MEMORAKU_")}
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TZ="UTC", MEMORAKU_TODAY=TODAY,
                   MEMORAKU_BOX_LOG=box_log, XDG_RUNTIME_DIR=self.runtime,
                   XDG_STATE_HOME=self.state)
        if display:
            env.pop("QT_QPA_PLATFORM", None)
        else:
            env["QT_QPA_PLATFORM"] = "offscreen"
        if exit_when_shown:
            env["MEMORAKU_EXIT_WHEN_SHOWN"] = "1"
        env.update(extra or {})
        return env

    def new_box_log(self):
        self._runs += 1
        return os.path.join(self.logs, "boxes-%d.log" % self._runs)

    def start(self, exit_when_shown=False, extra=None, display=False, prefix=()):
        """The program started from its own folder; returns (process, box log)."""
        log = self.new_box_log()
        env = self.environment(log, exit_when_shown, extra, display)
        # Into a file: a pipe nobody reads would stall a chatty program.
        with open(log + ".stderr", "wb") as err:
            process = subprocess.Popen(list(prefix) + [self.executable], cwd=self.home, env=env,
                                       stdout=subprocess.DEVNULL, stderr=err)
        process.box_log = log
        self.processes.append(process)
        return process, log

    def run(self, extra=None, prefix=(), timeout=120):
        """One start that ends once the calendar is painted."""
        process, log = self.start(exit_when_shown=True, extra=extra, prefix=prefix)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            end(process)
            raise AssertionError("the program did not finish its start within %d s" % timeout)
        return Run(process.returncode, stderr_of(process), boxes(log))

    def first_start(self):
        result = self.run()
        assert result.returncode == 0 and len(result.boxes) == 1, result.describe()
        return result


def boxes(log):
    if not os.path.exists(log):
        return []
    with open(log, encoding="utf-8") as f:
        return [Box(line.rstrip("\n")) for line in f if line.strip()]


def stderr_of(process):
    with open(process.box_log + ".stderr", "rb") as f:
        return f.read().decode("utf-8", "replace")


def wait_for(condition, timeout=30.0, what="a condition"):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def wait_for_the_save(app, process, first_files=((DATA, "." + MASTER),), master_inode=None):
    """Returns the moment a save has begun: a file whose name starts with the
    prefix appears in one of the folders (the master's temporary file by
    default), or the master is no longer `master_inode` (by default the one
    there now), if its short write fell between two looks. Polls without
    sleeping, so that a kill timed from it lands in the save and not in what
    came before."""
    old = os.stat(app.data(MASTER)).st_ino if master_inode is None else master_inode
    while process.poll() is None:
        for folder, prefix in first_files:
            path = app.path(folder)
            if os.path.isdir(path) and any(n.startswith(prefix) for n in os.listdir(path)):
                return time.monotonic()
        if os.stat(app.data(MASTER)).st_ino != old:
            return time.monotonic()
    raise AssertionError("the program ended without saving the master: " + stderr_of(process))


# The frame on a display (tests run under xvfb-run): its title and pixels
# inside it, the bar's 記念日登録, the name cell of row 2 and 保存 (the
# frame's layout is in twips, 15 to a pixel).
FRAME = "^Memoraku$"
REGISTRATION_BUTTON = (300, 24)
NAME_CELL_ROW_2 = (237, 239)
SAVE_BUTTON = (462, 98)
BACKUPS = "バックアップ"
UNSAVED = "unsaved-rows.txt"
TEMPORARY = ".memoran-tmp-"
# The next start's question when typing was not saved.
OFFER = "前回保存されなかった入力があります。復元しますか?"


def require_display():
    import unittest
    if not os.environ.get("DISPLAY"):
        raise unittest.SkipTest("no display: run under xvfb-run")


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


def backups(app):
    folder = app.path(BACKUPS)
    return {n: app.read(BACKUPS, n) for n in os.listdir(folder)} if os.path.isdir(folder) else {}


def start_typed(app, master, typed):
    """The program on the display over `master`, with `typed` in row 2's
    name on the registration screen; returns (process, frame) once the
    unsaved rows are in the state folder."""
    app.write(os.path.join(DATA, MASTER), master)
    app.write(os.path.join(DATA, SETTINGS), settings_bytes("OFF", "OFF"))
    for _ in range(3):
        process, _ = app.start(display=True)
        wait_for(lambda: window_ids(FRAME) or process.poll() is not None, 60, "the frame")
        # Another test's xvfb-run may briefly hold the display's number.
        if process.poll() is None or "could not connect to display" not in stderr_of(process):
            break
        time.sleep(1.0)
    assert process.poll() is None, stderr_of(process)
    frame = window_ids(FRAME)[0]
    # The frame answers once the start is through.
    time.sleep(1.0)
    click(frame, REGISTRATION_BUTTON)
    time.sleep(0.5)
    click(frame, NAME_CELL_ROW_2)
    time.sleep(0.3)
    subprocess.run(["xdotool", "type", "--delay", "50", typed], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    wait_for(lambda: UNSAVED in state_files(app), 20, "the unsaved rows kept")
    return process, frame


def click_save(frame):
    """保存 clicked, not waited for: a save can end before xdotool does."""
    return subprocess.Popen(["xdotool", "mousemove", "--window", str(frame),
                             str(SAVE_BUTTON[0]), str(SAVE_BUTTON[1]), "click", "1"])


def save_and_wait_for_it(app, process, frame):
    """保存 clicked; returns the moment the save's first file appears: its
    day's version in バックアップ/ (temporary or whole), else the master's."""
    inode = os.stat(app.data(MASTER)).st_ino
    # Not waited for here: xdotool can end after the whole save, and a kill
    # timed from this moment would then land after it. Reaped with the rest.
    app.processes.append(click_save(frame))
    return wait_for_the_save(app, process, ((BACKUPS, ""), (DATA, "." + MASTER)), inode)


def end(process):
    """SIGKILL, as a crash or a power cut ends it; nothing of it runs after."""
    if process.poll() is None:
        process.send_signal(signal.SIGKILL)
    process.wait(timeout=30)


def main(argv=None):
    """unittest.main with --memoran PATH taken off the arguments first."""
    import argparse
    import unittest
    global MEMORAN
    parser = argparse.ArgumentParser()
    parser.add_argument("--memoran", required=True)
    args, rest = parser.parse_known_args(argv)
    MEMORAN = os.path.abspath(args.memoran)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def family(count, numbered=True):
    """A master of `count` registrations of every kind, as a large family has
    them: births, weddings and deaths with their generated occasions, yearly
    and single events. Record numbers follow the positions unless
    `numbered` is false (then all are 0, as a file made elsewhere may have)."""
    kinds = [("誕生日", "自動計算"), ("結婚", "自動計算"), ("逝去", "自動計算"),
             ("誕生日", "自動計算"), ("誕生日", "自動計算"), ("法事", "毎年"), ("旅行", "単独")]
    records = []
    for i in range(count):
        category, frequency = kinds[i % len(kinds)]
        year = 1900 + (i * 7) % 125
        date = "%04d/%02d/%02d" % (year, 1 + i % 12, 1 + (i * 5) % 28)
        name = "家族%05d" % i
        records.append(master_record(category, name, date, frequency, icon=1 + i % 20,
                                     number=i + 1 if numbered else 0))
    return b"".join(records)
