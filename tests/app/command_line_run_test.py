#!/usr/bin/python3
"""memoran's command line as a user meets it: --help and --version without a
display, a refused line on stderr with status 2, and none of them creating or
changing a file, neither in the data folders nor beside a portable copy;
--data-dir choosing the folder before MEMORAKU_HOME; the man page naming
every option the help names, at the program's version.
usage: command_line_run_test.py MEMORAN MAN_PAGE VERSION"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

MEMORAN, MAN_PAGE, VERSION = sys.argv[1:4]
del sys.argv[1:4]


def snapshot(folder):
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            found[os.path.relpath(path, folder)] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return found


class CommandLineRunTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="memoran-cli-")
        self.portable = os.path.join(self.work, "portable")
        os.mkdir(self.portable)
        self.program = os.path.join(self.portable, "memoran")
        shutil.copy2(MEMORAN, self.program)
        self.user = os.path.join(self.work, "user")
        os.mkdir(self.user)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_program(self, *arguments, display=False, env_extra=None):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "MEMORAKU_HOME")}
        env.update(HOME=self.user, XDG_DATA_HOME=os.path.join(self.user, "data"),
                   XDG_STATE_HOME=os.path.join(self.user, "state"),
                   XDG_CONFIG_HOME=os.path.join(self.user, "config"),
                   XDG_RUNTIME_DIR=os.path.join(self.user, "run"),
                   MEMORAKU_TODAY="2026-12-18", LANG="C.UTF-8")
        if display:
            env["QT_QPA_PLATFORM"] = "offscreen"
        env.update(env_extra or {})
        return subprocess.run([self.program, *arguments], env=env, capture_output=True,
                              timeout=120, text=True)

    def help_text(self):
        return self.run_program("--help").stdout

    def test_answers_without_a_display_and_touch_nothing(self):
        cases = [
            # arguments, status, stdout starts with, stderr holds
            (["--help"], 0, "Usage: memoran [options]\n", None),
            (["-h"], 0, "Usage: memoran [options]\n", None),
            (["--version"], 0, "memoran (Memoraku) ", None),
            (["--bogus"], 2, "", "Unknown option 'bogus'"),
            (["--print"], 2, "", "--print works only with --notify"),
            (["--data-dir", os.path.join(self.work, "missing")], 2, "", "is not an existing folder"),
            (["--data-dir"], 2, "", "Missing value after '--data-dir'"),
            (["stray"], 2, "", "unexpected argument 'stray'"),
        ]
        before = snapshot(self.work)
        for arguments, status, out, err in cases:
            with self.subTest(arguments=arguments):
                done = self.run_program(*arguments)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertTrue(done.stdout.startswith(out), done.stdout)
                if err is None:
                    self.assertEqual(done.stderr, "")
                else:
                    self.assertIn(err, done.stderr)
                    # The usage follows the reason, on stderr, as the help shows it.
                    self.assertIn(self.help_text(), done.stderr)
                    self.assertEqual(done.stdout, "")
                self.assertEqual(snapshot(self.work), before, f"{arguments} changed a file")
        self.assertEqual(self.run_program("--version").stdout, f"memoran (Memoraku) {VERSION}\n")

    def test_data_dir_comes_before_memoraku_home(self):
        chosen = os.path.join(self.work, "chosen")
        home = os.path.join(self.work, "home")
        os.mkdir(chosen)
        os.mkdir(home)
        done = self.run_program("--data-dir", chosen, display=True, env_extra={
            "MEMORAKU_HOME": home, "MEMORAKU_EXIT_WHEN_SHOWN": "1",
            "MEMORAKU_BOX_LOG": os.path.join(self.work, "boxes.log")})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(os.path.isfile(os.path.join(chosen, "DataCabinet", "記念日マスタ.dat")))
        self.assertEqual(os.listdir(home), [])
        self.assertFalse(os.path.exists(os.path.join(self.portable, "DataCabinet")))

    def test_man_page_names_every_option(self):
        with open(MAN_PAGE, encoding="utf-8") as page:
            troff = page.read()
        # The tag line after each .TP of the OPTIONS section.
        section = troff.replace("\\-", "-").split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
        tags = " ".join(re.findall(r"^\.TP\n(.*)$", section, re.M))
        documented = set(re.findall(r"--[\w-]+", tags))
        options = re.findall(r"^\s+(?:-\w, )?(--[\w-]+)", self.help_text(), re.M)
        self.assertGreaterEqual(len(options), 5)
        for option in options:
            self.assertIn(option, documented, f"{option} has no entry in the man page")
        self.assertRegex(troff.splitlines()[0], rf'^\.TH MEMORAN 1 "\d{{4}}-\d\d-\d\d" '
                         rf'"Memoraku {re.escape(VERSION)}"')


if __name__ == "__main__":
    unittest.main()
